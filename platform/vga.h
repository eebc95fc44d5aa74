// The VGA: video memory, DAC, attribute and CRT controllers, beam timing and
// the picture the monitor shows.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/dac.h"
#include "platform/frame_image.h"
#include "platform/row_compare.h"
#include "platform/scan_timing.h"

namespace vpc {

inline constexpr uint8_t CRTC_MAX_SCAN_LINE = 0x09;
inline constexpr uint8_t CRTC_CURSOR_START = 0x0A;
inline constexpr uint8_t CRTC_CURSOR_END = 0x0B;
inline constexpr uint8_t CRTC_CURSOR_HIGH = 0x0E;
inline constexpr uint8_t CRTC_CURSOR_LOW = 0x0F;
inline constexpr uint8_t ATTR_OVERSCAN = 0x11;

// Input status register 1 bits.
inline constexpr uint8_t STATUS_DISPLAY_DISABLED = 0x01;
inline constexpr uint8_t STATUS_VERTICAL_RETRACE = 0x08;

class Vga {
 public:
  Vga();

  // What the BIOS mode set does to the hardware: timing, registers, the
  // standard palette, cleared memory. Called at a frame boundary.
  void setMode(uint8_t mode);
  uint8_t mode() const { return mode_; }
  const ScanTiming& timing() const { return mode_ == 0x13 ? MODE13_TIMING : TEXT_TIMING; }

  std::array<uint8_t, 0x10000> graphicsMemory{};  // segment 0xA000
  std::array<uint8_t, 0x8000> textMemory{};       // segment 0xB800: character, attribute
  Dac dac;

  void writeCrtcIndex(uint8_t index) { crtcIndex_ = index; }
  void writeCrtcData(uint8_t value);  // also counts as a text change
  uint8_t readCrtcData() const;
  uint8_t crtcIndex() const { return crtcIndex_; }
  uint8_t crtc(uint8_t index) const { return crtc_[index % crtc_.size()]; }
  void setCrtc(uint8_t index, uint8_t value) { crtc_[index % crtc_.size()] = value; }

  // Port 0x3C9: one DAC value.
  void writeDacData(uint8_t value);
  // Something the text picture depends on has changed (text memory, a
  // register, a colour); unchanged text frames are not scanned again.
  void noteTextChange() { textChangedFrames_ = 2; }
  // The program has had the processor: it may have written video memory
  // since the scan-out last compared it. Whoever writes graphicsMemory other
  // than between pc:: operations or in a handler must say so here.
  void noteProgramRan() { ++programEpoch_; }

  // Port 0x3C0: index and data alternate; reading 0x3DA resets to index.
  void writeAttribute(uint8_t value);
  void resetAttributeFlipFlop() { attrExpectData_ = false; }
  bool attributeExpectsData() const { return attrExpectData_; }
  uint8_t attribute(uint8_t index) const { return attr_[index % attr_.size()]; }

  // --- beam timing ---------------------------------------------------------
  Ticks frameStart() const { return frameStart_; }
  Ticks frameEnd() const { return frameStart_ + timing().unitsPerFrame(); }
  Ticks retraceEnd() const { return frameStart_ + Ticks(timing().unitsPerLine()) * ScanTiming::RETRACE_LINES; }
  uint64_t frameNumber() const { return frameNumber_; }
  // Input status register 1 as it reads at time t within the current frame.
  uint8_t status(Ticks t) const;
  // The next frame begins; called exactly at frameEnd().
  void startNextFrame();

  // --- the picture ---------------------------------------------------------
  // Which parts of the current frame to keep; reset at every frame start.
  void captureFrame(bool rendered, bool raw);
  bool capturing() const { return wantRendered_ || wantRaw_; }
  // Scans the beam forward to time t with the present memory and colours.
  void scanTo(Ticks t);
  // The frame scanned so far (the whole frame once called at its end).
  const FrameImage& image() const { return image_; }

 private:
  struct DacEvent {
    uint64_t dot;  // the first dot of the frame that shows the new colour
    uint8_t index;
    uint32_t rgb;
  };

  void scanLine(uint32_t line, uint32_t fromDot, uint32_t toDot);
  void scanMode13(uint32_t y, uint32_t fromDot, uint32_t toDot);
  void scanMode13Span(uint32_t y, uint32_t fromDot, uint32_t toDot);
  void scanText(uint32_t y, uint32_t fromDot, uint32_t toDot);
  void setDiffers(uint8_t index, bool differs);
  void markChanged(uint32_t y, uint32_t fromDot, uint32_t toDot);

  uint8_t mode_ = 0x03;
  Ticks frameStart_ = 0;
  uint64_t frameNumber_ = 0;
  uint64_t scannedDots_ = 0;  // dots of the current frame already scanned
  bool wantRendered_ = false;
  bool wantRaw_ = false;
  FrameImage image_;

  // Incremental scan-out: a frame that follows a rendered frame of the same
  // mode redraws only the dots whose index or colour differs from what that
  // frame showed there. For this it keeps the indices the last frame showed
  // on each row and its colour changes, and replays those beside the present
  // ones, so the comparison is exact. A row is kept once for its two lines:
  // a line on which that would not be exact (memory changed between the
  // row's two lines, or between a pixel's two dots) is marked uncertain and
  // drawn in full by the next frame.
  int64_t lastRenderedFrame_ = -2;
  uint8_t lastRenderedMode_ = 0;
  bool incremental_ = false;
  std::array<uint32_t, 256> startRgb_{}, previousStartRgb_{};
  std::vector<DacEvent> events_, previousEvents_;
  size_t previousEventNext_ = 0;
  std::array<uint32_t, 256> shadowRgb_{};  // the last frame's colours at the beam
  std::bitset<256> differs_;               // entries whose colour differs from the shadow
  std::vector<uint8_t> shownRows_;         // 200 rows of 320 indices, as the row's second line showed them
  std::vector<uint8_t> firstLines_;        // the same for the first line, where it differed from shownRows_
  std::array<bool, 200> firstLineDiffers_{};
  // Each row's difference from shownRows_, while neither has changed since.
  uint64_t programEpoch_ = 1;
  std::array<uint64_t, 200> rowEpoch_{};
  std::array<PixelBits, 200> rowDifferences_{};
  std::array<bool, 200> rowDiffers_{};
  // Row k's differences within [first, end); false when there are none.
  bool rowDifferences(uint32_t k, uint32_t first, uint32_t end, PixelBits& bits);
  uint8_t splitIndex_ = 0;  // the index a span ending between a pixel's two dots showed
  std::array<bool, 400> lineUncertain_{}, previousLineUncertain_{};
  int textChangedFrames_ = 2;  // text frames still to scan in full
  bool textSkipping_ = false;  // this text frame is the same as the last, so far

  std::array<uint8_t, 25> crtc_{};
  uint8_t crtcIndex_ = 0;
  std::array<uint8_t, 21> attr_{};
  uint8_t attrIndex_ = 0;
  bool attrExpectData_ = false;
};

}  // namespace vpc
