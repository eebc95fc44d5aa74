#include "host/web/canvas_picture.h"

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
  const bool resized = image.width != width() || image.height != height();
  changes_.add(image);
  if (resized) rgba_.assign(size_t(width()) * size_t(height()), 0);
}

std::span<const Rect> CanvasPicture::update() {
  rects_.clear();
  if (newest_ == nullptr) return rects_;
  const int width = changes_.width(), height = changes_.height();
  const int blockWidth = width / CHANGE_BLOCKS;
  const std::span<const BlockMask> rows = changes_.rows();
  int bandStart = 0;
  BlockMask band = 0;
  for (int y = 0; y <= height; ++y) {
    const BlockMask mask = y < height ? rows[size_t(y)] : 0;
    if (mask == 0) {
      if (band != 0) rects_.push_back(blocksAcross(band, width, bandStart, y));
      band = 0;
      continue;
    }
    if (band == 0) bandStart = y;
    band |= mask;
    const size_t row = size_t(y) * size_t(width);
    forEachRun(mask, [&](int first, int end) {
      for (size_t i = row + size_t(first * blockWidth); i < row + size_t(end * blockWidth); ++i)
        rgba_[i] = canvasPixel(newest_->rgb[i]);
    });
  }
  changes_.shown();
  return rects_;
}

std::span<const uint8_t> CanvasPicture::pixels() const {
  return {reinterpret_cast<const uint8_t*>(rgba_.data()), rgba_.size() * 4};
}

}  // namespace host
