/*
 * Keeps an RGBA copy of the rendered picture and converts only blocks that changed. frameScanned
 * gathers each row's changes in pending_; update converts those blocks from the newest frame,
 * clears the masks and returns the rectangle that encloses them.
 */
#include "host/canvas_picture.h"

#include <algorithm>
#include <bit>

namespace host {
namespace {

// 0x00RRGGBB to the bytes R, G, B, 255 in memory.
constexpr uint32_t canvasPixel(uint32_t c) {
  const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  if constexpr (std::endian::native == std::endian::little) return 0xFF000000u | b << 16 | g << 8 | r;
  return r << 24 | g << 16 | b << 8 | 0xFFu;
}

}  // namespace

void CanvasPicture::frameScanned(const vpc::FrameImage& image) {
  if (!image.hasRendered) return;
  // Only the address is kept, so the image must still be alive when update reads it.
  newest_ = &image;
  if (image.width != width_ || image.height != height_) {
    width_ = image.width;
    height_ = image.height;
    rgba_.assign(size_t(width_) * size_t(height_), 0);
    pending_.assign(size_t(height_), ALL_BLOCKS);
    return;
  }
  // Masks are ORed, not replaced: a block changed in an earlier frame still needs converting if
  // update has not run since.
  for (int y = 0; y < height_; ++y)
    pending_[size_t(y)] |= image.changesKnown ? image.changedBlocks[size_t(y)] : ALL_BLOCKS;
}

PixelRect CanvasPicture::update() {
  if (newest_ == nullptr) return {};
  const int blockWidth = width_ / ROW_BLOCKS;
  int y0 = height_, y1 = 0;
  BlockMask blocks = 0;
  for (int y = 0; y < height_; ++y) {
    BlockMask& mask = pending_[size_t(y)];
    if (mask == 0) continue;
    y0 = std::min(y0, y);
    y1 = y + 1;
    blocks |= mask;
    const size_t row = size_t(y) * size_t(width_);
    forEachRun(mask, [&](int first, int end) {
      for (size_t i = row + size_t(first * blockWidth); i < row + size_t(end * blockWidth); ++i)
        rgba_[i] = canvasPixel(newest_->rgb[i]);
    });
    mask = 0;
  }
  if (blocks == 0) return {};
  // Lowest and highest changed block over all rows: with 10-pixel blocks, bits 2 and 3 give x0 =
  // 20 and x1 = 40.
  const int x0 = std::countr_zero(blocks) * blockWidth;
  const int x1 = (64 - std::countl_zero(blocks)) * blockWidth;
  return {x0, y0, x1 - x0, y1 - y0};
}

std::span<const uint8_t> CanvasPicture::pixels() const {
  return {reinterpret_cast<const uint8_t*>(rgba_.data()), rgba_.size() * 4};
}

}  // namespace host
