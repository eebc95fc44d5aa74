// The picture drawn by the CPU into a window's own 32-bit pixels, scaled as
// the look says, with the host's messages over it: of each frame only the
// rows that changed are drawn again, and only the rectangles they make are
// sent to the display. Each window gives its pixels as a PixelSink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "host/picture/change_rects.h"
#include "host/picture/frame_changes.h"
#include "host/picture/picture_text.h"
#include "host/picture/rect.h"
#include "host/picture/scaling.h"
#include "host/picture/surface_rows.h"

namespace host {

// A window's pixels: `height` rows of `width` pixels 0xAARRGGBB, `pitch`
// pixels apart; `alpha` goes into every pixel written (the pixels' opaque
// alpha, or 0 where they have none). `owner` is what holds them: other
// pixels, to be drawn whole, once it changes.
struct PixelRows {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  size_t pitch = 0;
  uint32_t alpha = 0;
  const void* owner = nullptr;

  std::span<uint32_t> row(int y) const { return {pixels + size_t(y) * pitch, size_t(width)}; }
};

// Where a window's pixels are, and how they reach the display.
class PixelSink {
 public:
  virtual ~PixelSink() = default;
  // The pixels at the window's present size, or none (the sink knows why).
  // Other pixels once the size changed; those before are gone. Once it
  // returns, what was sent before has reached the display and the pixels
  // may be written.
  virtual std::optional<PixelRows> pixels() = 0;
  // Sends all of the pixels, or these rectangles of them, to the display.
  virtual void send() = 0;
  virtual void send(std::span<const Rect> rects) = 0;
};

class SoftwarePresenter {
 public:
  explicit SoftwarePresenter(std::unique_ptr<PixelSink> sink) : sink_(std::move(sink)) {}

  // Draws from now on this way; the next update draws everything.
  void setLook(const Look& look);
  // The messages over the picture from now on; whether they differ from
  // those before, so that the next update must take the picture in.
  bool setText(std::span<const TextBlock> blocks);
  // Whether the next update must draw everything (new pixels, a new look).
  bool needsEverything() const;
  // Takes in what changed in the frame, or all of it; false without pixels.
  bool update(const FrameView& frame, bool everything);
  // Sends what the last updates drew; everything after an expose.
  void present();
  PixelSink& sink() { return *sink_; }

 private:
  void drawAll(const PixelRows& out);
  void drawRow(const PixelRows& out, int dy, int x0, int x1);
  void redrawText(const PixelRows& out);
  void drawText(const PixelRows& out);

  std::unique_ptr<PixelSink> sink_;
  const FrameView* frame_ = nullptr;  // during an update
  // The pixels drawn into last.
  const void* drawn_ = nullptr;
  int drawnW_ = 0, drawnH_ = 0;
  int width_ = 0, height_ = 0;  // the picture's
  Rect dst_;                    // where the picture is in the pixels
  Look look_;
  bool lookChanged_ = false;
  std::vector<Tap> rows_, columns_;
  bool plainColumns_ = false;  // each window column from one picture column
  std::vector<int> columnOf_;  // which one
  ColumnMap columnMap_;
  ColumnSpans spans_;
  SharpColumns sharpColumns_;  // the columns of rows that blend them, a picture column at a time
  ChangeRects changeRects_;
  std::vector<Rect> rects_;  // to send at the next present
  bool all_ = true;          // the next present sends everything
  TextLayer text_;
  bool textChanged_ = false;
  std::vector<Rect> textRects_;  // where the messages are in the pixels
};

}  // namespace host
