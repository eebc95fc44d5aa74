// STUB: replaced by the creatures work.
#pragma once
namespace scene {
void updateCrab();
}  // namespace scene
