/*
 * Gathers the changed blocks of successive frames until the picture is shown, and turns a mask
 * into the pixel rectangle spanning it.
 */
#include "host/picture/frame_changes.h"

#include <algorithm>

namespace host {

Rect blocksAcross(BlockMask blocks, int width, int top, int bottom) {
  if (blocks == 0) return {};
  const int blockWidth = width / CHANGE_BLOCKS;
  // The lowest bit is the leftmost block: 0b1010 spans 1 to 4 block widths, with the unchanged
  // block between.
  const int x0 = std::countr_zero(blocks) * blockWidth;
  const int x1 = (64 - std::countl_zero(blocks)) * blockWidth;
  return {x0, top, x1 - x0, bottom - top};
}

bool PendingChanges::add(const vpc::FrameImage& image) {
  if (!image.hasRendered) return false;
  if (image.width != width_ || image.height != height_) {
    width_ = image.width;
    height_ = image.height;
    rows_.assign(size_t(height_), ALL_CHANGED);
    resized_ = true;
    return true;
  }
  bool changed = false;
  for (int y = 0; y < height_; ++y) {
    const BlockMask mask = image.changesKnown ? image.changedBlocks[size_t(y)] : ALL_CHANGED;
    // Or-ed in, so changes of a frame never shown are kept.
    rows_[size_t(y)] |= mask;
    changed = changed || mask != 0;
  }
  return changed;
}

void PendingChanges::shown() {
  std::fill(rows_.begin(), rows_.end(), BlockMask(0));
  resized_ = false;
}

}  // namespace host
