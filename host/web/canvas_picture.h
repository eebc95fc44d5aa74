// The picture as a browser canvas takes it: RGBA bytes, each pixel of the
// frame repeated a whole number of times across and down, brought up to date
// where the frames scanned since the last hand-over changed it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/picture/frame_changes.h"

namespace host {

// Canvas pixels a frame pixel, across and down.
struct CanvasScale {
  int across = 1, down = 1;
  bool operator==(const CanvasScale&) const = default;
};

class CanvasPicture {
 public:
  // A frame has been scanned; it is the newest until the next one, and must
  // stay as it is until update() has taken it in.
  void frameScanned(const vpc::FrameImage& image);
  // Copies what changed in the newest frame since the last update into the
  // pixels, at `scale`; a rectangle of canvas pixels around each band of
  // changed rows, none when nothing changed. Valid until the next update.
  std::span<const Rect> update(CanvasScale scale);
  // The picture last updated at another scale; false when it has that one.
  bool rescale(CanvasScale scale);

  // Row by row, four bytes a pixel: red, green, blue, 255; canvasWidth() by
  // canvasHeight() pixels.
  std::span<const uint8_t> pixels() const;
  int width() const { return changes_.width(); }
  int height() const { return changes_.height(); }
  CanvasScale scale() const { return scale_; }
  int canvasWidth() const { return width() * scale_.across; }
  int canvasHeight() const { return height() * scale_.down; }
  // The newest frame's number, shown or not.
  uint64_t newest() const { return newest_ != nullptr ? newest_->number : 0; }

 private:
  // Frame row y's pixels [first, end) onto the canvas, pixelAt(x) each,
  // repeated across and down.
  template <class PixelAt>
  void paint(int y, int first, int end, PixelAt pixelAt);

  const vpc::FrameImage* newest_ = nullptr;
  PendingChanges changes_;  // since the last update
  CanvasScale scale_;
  std::vector<uint32_t> rgba_;
  std::vector<Rect> rects_;
};

}  // namespace host
