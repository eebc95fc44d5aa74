// Which parts of a picture changed from one frame to the next, in the
// blocks the monitor marks on each row, and what changed since a picture was
// last shown.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "host/picture/rect.h"
#include "platform/frame_image.h"

namespace host {

using vpc::ALL_CHANGED;
using vpc::BlockMask;
using vpc::CHANGE_BLOCKS;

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

// Rows [top, bottom) of a picture `width` wide, from the first to the last
// of `blocks` across; empty when there are none.
Rect blocksAcross(BlockMask blocks, int width, int top, int bottom);

// The changes of the frames scanned since the picture was last shown, added
// up: a mask a row, and all of it after a new size.
class PendingChanges {
 public:
  // Adds a scanned frame's changes; false when its picture is the one shown
  // (or it has none): then there is nothing new to show.
  bool add(const vpc::FrameImage& image);
  // The picture has been shown: nothing has changed since.
  void shown();

  std::span<const BlockMask> rows() const { return rows_; }
  // Whether the size changed since the picture was last shown.
  bool resized() const { return resized_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::vector<BlockMask> rows_;
  bool resized_ = false;
  int width_ = 0, height_ = 0;
};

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
