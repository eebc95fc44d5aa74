// The picture as a browser canvas takes it: RGBA bytes at the frame's own
// size, brought up to date where the frames scanned since the last hand-over
// changed it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/picture/frame_changes.h"

namespace host {

class CanvasPicture {
 public:
  // A frame has been scanned; it is the newest until the next one, and must
  // stay as it is until update() has taken it in.
  void frameScanned(const vpc::FrameImage& image);
  // Copies what changed in the newest frame since the last update into the
  // pixels; a rectangle around each band of changed rows, none when nothing
  // changed. Valid until the next update.
  std::span<const Rect> update();

  // Row by row, four bytes a pixel: red, green, blue, 255.
  std::span<const uint8_t> pixels() const;
  int width() const { return changes_.width(); }
  int height() const { return changes_.height(); }
  // The newest frame's number, shown or not.
  uint64_t newest() const { return newest_ != nullptr ? newest_->number : 0; }

 private:
  const vpc::FrameImage* newest_ = nullptr;
  PendingChanges changes_;  // since the last update
  std::vector<uint32_t> rgba_;
  std::vector<Rect> rects_;
};

}  // namespace host
