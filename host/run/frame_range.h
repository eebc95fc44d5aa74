// Display frames counted and named by number: the most a run may count, and
// an inclusive range of them.
#pragma once

#include <cstdint>

namespace host {

// Frame counts and frame numbers beyond this are refused: about 16 days of
// display frames, far more than any run needs, and small enough that no sum
// of them can overflow.
inline constexpr uint64_t MAX_FRAME_COUNT = 100'000'000;

struct FrameRange {
  uint64_t first = 0;
  uint64_t last = 0;  // inclusive
  bool contains(uint64_t n) const { return n >= first && n <= last; }
};

}  // namespace host
