// STUB: replaced by the text work.
#pragma once
namespace text {
void updateScroller();
}  // namespace text
