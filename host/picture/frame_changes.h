// Which parts of a picture changed from one frame to the next. A row is cut
// into ROW_BLOCKS blocks of equal width (16 pixels at 640, 18 at 720); each
// changed block sets its bit.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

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

// The newest picture, as the machine scanned it, and what changed in it
// since the presenter last looked. Valid only while the presenter takes it in
// (LiveMachine::present).
struct FrameView {
  uint64_t number = 0;
  int width = 0;
  int height = 0;
  std::span<const uint32_t> rgb;       // 0x00RRGGBB, the whole picture
  std::span<const BlockMask> changed;  // one a row
  bool resized = false;                // a new size: everything changed
};

}  // namespace host
