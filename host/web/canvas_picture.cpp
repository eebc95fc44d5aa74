/*
 * Turns scanned frames into canvas pixels, repainting just the blocks that changed. frameScanned()
 * keeps a pointer to the newest image and adds its changes to those pending; update() paints the
 * pending blocks from that image and returns their rectangles. rescale() needs no frame, because
 * it rebuilds the canvas from its own old pixels.
 */
#include "host/web/canvas_picture.h"

#include <algorithm>
#include <bit>

namespace host {
namespace {

// 0x00RRGGBB to the bytes R, G, B, 255 in memory.
constexpr uint32_t canvasPixel(uint32_t c) {
  const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  // On a little-endian machine 0x00112233 becomes 0xFF332211, which lies in memory as 11 22 33 FF.
  if constexpr (std::endian::native == std::endian::little) return 0xFF000000u | b << 16 | g << 8 | r;
  return r << 24 | g << 16 | b << 8 | 0xFFu;
}

}  // namespace

void CanvasPicture::frameScanned(const vpc::FrameImage& image) {
  // A frame without rendered pixels leaves the newest image and the pending changes as they were.
  if (!image.hasRendered) return;
  newest_ = &image;
  changes_.add(image);
}

template <class PixelAt>
void CanvasPicture::paint(int y, int first, int end, PixelAt pixelAt) {
  const size_t width = size_t(canvasWidth()), start = size_t(first) * size_t(scale_.across);
  const size_t count = size_t(end - first) * size_t(scale_.across);
  uint32_t* const out = rgba_.data() + size_t(y) * size_t(scale_.down) * width + start;
  if (scale_.across == 1) {
    for (int x = first; x < end; ++x) out[x - first] = pixelAt(x);
  } else {
    for (int x = first; x < end; ++x)
      std::fill_n(out + size_t(x - first) * size_t(scale_.across), scale_.across, pixelAt(x));
  }
  // With down at 3, the row just painted is copied to the two canvas rows below it.
  for (int r = 1; r < scale_.down; ++r) std::copy_n(out, count, out + size_t(r) * width);
}

bool CanvasPicture::rescale(CanvasScale scale) {
  if (scale == scale_) return false;
  const std::vector<uint32_t> old = std::move(rgba_);
  const CanvasScale was = scale_;
  // Taken before scale_ changes, since canvasWidth() multiplies by the current scale.
  const size_t oldWidth = size_t(canvasWidth());
  scale_ = scale;
  rgba_.assign(size_t(canvasWidth()) * size_t(canvasHeight()), 0);
  if (old.empty()) return true;
  for (int y = 0; y < height(); ++y) {
    const uint32_t* from = old.data() + size_t(y) * size_t(was.down) * oldWidth;
    // The top left canvas pixel of each old cell holds the frame pixel's colour, so one sample a
    // cell is enough.
    paint(y, 0, width(), [&](int x) { return from[size_t(x) * size_t(was.across)]; });
  }
  return true;
}

std::span<const Rect> CanvasPicture::update(CanvasScale scale) {
  rects_.clear();
  if (newest_ == nullptr) return rects_;
  // Old pixels of another frame size cannot be rescaled, so the canvas starts again from zeros.
  if (changes_.resized()) {
    scale_ = scale;
    rgba_.assign(size_t(canvasWidth()) * size_t(canvasHeight()), 0);
  } else {
    rescale(scale);
  }
  const int width = changes_.width(), height = changes_.height();
  const int blockWidth = width / CHANGE_BLOCKS;
  const std::span<const BlockMask> rows = changes_.rows();
  const auto bandDone = [&](BlockMask band, int top, int bottom) {
    const Rect r = blocksAcross(band, width, top, bottom);
    rects_.push_back({r.x * scale_.across, r.y * scale_.down, r.w * scale_.across, r.h * scale_.down});
  };
  int bandStart = 0;
  BlockMask band = 0;
  // One step past the last row, with an empty mask, closes a band that reaches the bottom edge.
  for (int y = 0; y <= height; ++y) {
    const BlockMask mask = y < height ? rows[size_t(y)] : 0;
    if (mask == 0) {
      if (band != 0) bandDone(band, bandStart, y);
      band = 0;
      continue;
    }
    if (band == 0) bandStart = y;
    band |= mask;
    const uint32_t* rgb = newest_->rgb.data() + size_t(y) * size_t(width);
    forEachRun(mask, [&](int first, int end) {
      paint(y, first * blockWidth, end * blockWidth, [&](int x) { return canvasPixel(rgb[x]); });
    });
  }
  changes_.shown();
  return rects_;
}

std::span<const uint8_t> CanvasPicture::pixels() const {
  return {reinterpret_cast<const uint8_t*>(rgba_.data()), rgba_.size() * 4};
}

}  // namespace host
