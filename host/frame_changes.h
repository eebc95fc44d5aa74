// Which parts of a picture changed from one frame to the next. A row is cut
// into ROW_BLOCKS blocks of equal width (16 pixels at 640, 18 at 720); each
// changed block sets its bit.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/frame_image.h"

namespace host {

inline constexpr int ROW_BLOCKS = vpc::FrameImage::CHANGE_BLOCKS;
using BlockMask = uint64_t;
inline constexpr BlockMask ALL_BLOCKS = vpc::FrameImage::ALL_CHANGED;
static_assert(ROW_BLOCKS < 64);

// Calls f(first, end) for each run [first, end) of neighbouring blocks in mask.
template <class F>
void forEachRun(BlockMask mask, F f) {
  while (mask != 0) {
    const int first = std::countr_zero(mask);
    const int end = first + std::countr_one(mask >> first);
    f(first, end);
    mask &= ~((BlockMask(1) << end) - 1);
  }
}

}  // namespace host
