// The picture the beam draws, as the host gets it: the frame's pixels and
// which parts of them changed since the frame before.
//
// The VGA hands over each stretch of an active line as the beam scans it,
// and says when a colour or a register changes. A frame that follows a
// rendered frame of the same mode is drawn incrementally. In mode 0x13 the
// monitor keeps the indices the last frame showed on each row and that
// frame's colour changes with their dot positions, replays those beside the
// present ones, and draws only the dots whose index or colour differs. The
// memory is compared as the beam scans it, so anyone may write it at any
// time; a row's comparison is reused only while the beam scans on without a
// pause, in which nothing else runs. A row is kept once for its two lines: a
// line on which that would not be exact (memory changed between the row's
// two lines, or between a pixel's two dots) is marked uncertain and drawn in
// full by the next frame. In text mode a frame in which nothing it shows has
// changed is not drawn at all.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/dac.h"
#include "platform/frame_image.h"
#include "platform/row_compare.h"

namespace vpc {

class Monitor {
 public:
  Monitor() { image_.rgb = decltype(image_.rgb)(PictureAllocator<uint32_t>(true)); }
  // Frame `number` of video mode `mode` begins, with the colours of `dac`;
  // `rendered` and `raw` say what of it to keep.
  void beginFrame(uint64_t number, uint8_t mode, bool rendered, bool raw, const Dac& dac);
  // The frame's scan is over; nothing more is kept of it.
  void endFrame() { wantRendered_ = wantRaw_ = false; }
  bool capturing() const { return wantRendered_ || wantRaw_; }
  const FrameImage& image() const { return image_; }

  // --- what changes ----------------------------------------------------------
  // Colour `index` is `rgb` from the frame's dot `dot` on.
  void colourChanged(uint64_t dot, uint8_t index, uint32_t rgb) {
    textChanged();
    if (wantRendered_ && mode_ == 0x13) keepColourChange(dot, index, rgb);
  }
  // Something a text frame shows has changed (its memory, a colour, a
  // register, the blink): text frames are drawn in full until the next one
  // has been.
  void textChanged() { textChangedFrames_ = 2; }
  // A register of the card has changed: from here to the end of the next
  // frame the picture is drawn in full.
  void registersChanged();

  // --- what the beam scanned ---------------------------------------------------
  // The beam scans on after a pause, in which the memory may have changed.
  void scanResumes() { ++scanEpoch_; }
  // Mode 0x13: dots [fromDot, toDot) of active line y showed the 320
  // indices of `row` in the colours `rgb`.
  void scanned(uint32_t y, uint32_t fromDot, uint32_t toDot, const uint8_t* row, const std::array<uint32_t, 256>& rgb);
  // Text mode: where the beam is to draw dots [fromDot, toDot) of active
  // line y (the line's first dot), or nullptr when they are as the last
  // frame showed them.
  uint32_t* textLine(uint32_t y, uint32_t fromDot, uint32_t toDot);

 private:
  struct DacEvent {
    uint64_t dot;  // the first dot of the frame that shows the new colour
    uint8_t index;
    uint32_t rgb;
  };

  void keepColourChange(uint64_t dot, uint8_t index, uint32_t rgb);
  void scannedSpan(uint32_t y, uint32_t fromDot, uint32_t toDot, const uint8_t* row, const uint32_t* rgb);
  void markChanged(uint32_t y, uint32_t fromDot, uint32_t toDot);

  uint8_t mode_ = 0x03;
  bool wantRendered_ = false;
  bool wantRaw_ = false;
  FrameImage image_;

  int64_t lastRenderedFrame_ = -2;
  uint8_t lastRenderedMode_ = 0;
  bool incremental_ = false;
  std::array<uint32_t, 256> startRgb_{}, previousStartRgb_{};
  std::vector<DacEvent> events_, previousEvents_;
  size_t previousEventNext_ = 0;
  std::array<uint32_t, 256> shadowRgb_{};  // the last frame's colours at the beam
  std::bitset<256> differs_;               // entries whose colour differs from the shadow
  std::vector<uint8_t> shownRows_;         // 200 rows of 320 indices, as the row's second line showed them
  // The row being scanned: its first line, where it differed from shownRows_
  // (the second line follows at once, so one row is enough).
  std::array<uint8_t, 320> firstLine_{};
  bool firstLineDiffers_ = false;
  // Each row's difference from shownRows_, while neither has changed since:
  // the memory holds still while the beam scans without a pause.
  uint64_t scanEpoch_ = 1;
  std::array<uint64_t, 200> rowEpoch_{};
  std::array<PixelBits, 200> rowDifferences_{};
  std::array<bool, 200> rowDiffers_{};
  // Row k's differences from `row` within [first, end); false when there are none.
  bool rowDifferences(uint32_t k, const uint8_t* row, uint32_t first, uint32_t end, PixelBits& bits);
  uint8_t splitIndex_ = 0;  // the index a span ending between a pixel's two dots showed
  std::array<bool, 400> lineUncertain_{}, previousLineUncertain_{};

  int textChangedFrames_ = 2;  // text frames still to draw in full
  bool textSkipping_ = false;  // this text frame is the same as the last, so far
};

}  // namespace vpc
