// STUB: replaced by the creatures work.
#pragma once
#include <cstdint>
namespace scene {
struct Jellyfish {
  uint16_t state = 0;
};
void updateJellyfish(Jellyfish& jelly);
}  // namespace scene
