#include "host/web/canvas_picture.h"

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
  newest_ = &image;
  if (image.width != width_ || image.height != height_) {
    width_ = image.width;
    height_ = image.height;
    rgba_.assign(size_t(width_) * size_t(height_), 0);
    pending_.assign(size_t(height_), ALL_BLOCKS);
    return;
  }
  for (int y = 0; y < height_; ++y)
    pending_[size_t(y)] |= image.changesKnown ? image.changedBlocks[size_t(y)] : ALL_BLOCKS;
}

std::span<const PixelRect> CanvasPicture::update() {
  rects_.clear();
  if (newest_ == nullptr) return rects_;
  const int blockWidth = width_ / ROW_BLOCKS;
  int bandStart = 0;
  BlockMask band = 0;
  for (int y = 0; y <= height_; ++y) {
    const BlockMask mask = y < height_ ? pending_[size_t(y)] : 0;
    if (mask == 0) {
      if (band != 0) {
        const int x0 = std::countr_zero(band) * blockWidth, x1 = (64 - std::countl_zero(band)) * blockWidth;
        rects_.push_back({x0, bandStart, x1 - x0, y - bandStart});
      }
      band = 0;
      continue;
    }
    if (band == 0) bandStart = y;
    band |= mask;
    const size_t row = size_t(y) * size_t(width_);
    forEachRun(mask, [&](int first, int end) {
      for (size_t i = row + size_t(first * blockWidth); i < row + size_t(end * blockWidth); ++i)
        rgba_[i] = canvasPixel(newest_->rgb[i]);
    });
    pending_[size_t(y)] = 0;
  }
  return rects_;
}

std::span<const uint8_t> CanvasPicture::pixels() const {
  return {reinterpret_cast<const uint8_t*>(rgba_.data()), rgba_.size() * 4};
}

}  // namespace host
