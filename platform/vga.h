// The VGA: video memory, DAC, attribute and CRT controllers, beam timing and
// the picture the monitor shows.
#pragma once

#include <array>
#include <cstdint>

#include "platform/clock.h"
#include "platform/dac.h"
#include "platform/frame_image.h"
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
  void writeCrtcData(uint8_t value);
  uint8_t readCrtcData() const;
  uint8_t crtcIndex() const { return crtcIndex_; }
  uint8_t crtc(uint8_t index) const { return crtc_[index % crtc_.size()]; }
  void setCrtc(uint8_t index, uint8_t value) { crtc_[index % crtc_.size()] = value; }

  // Port 0x3C0: index and data alternate; reading 0x3DA resets to index.
  void writeAttribute(uint8_t value);
  void resetAttributeFlipFlop() { attrExpectData_ = false; }
  bool attributeExpectsData() const { return attrExpectData_; }
  uint8_t attribute(uint8_t index) const { return attr_[index % attr_.size()]; }

  // --- beam timing ---------------------------------------------------------
  Ticks frameStart() const { return frameStart_; }
  Ticks frameEnd() const { return frameStart_ + timing().unitsPerFrame(); }
  Ticks retraceEnd() const {
    return frameStart_ + Ticks(timing().unitsPerLine()) * ScanTiming::RETRACE_LINES;
  }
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
  void scanLine(uint32_t line, uint32_t fromDot, uint32_t toDot);
  void scanMode13(uint32_t y, uint32_t fromDot, uint32_t toDot);
  void scanText(uint32_t y, uint32_t fromDot, uint32_t toDot);

  uint8_t mode_ = 0x03;
  Ticks frameStart_ = 0;
  uint64_t frameNumber_ = 0;
  uint64_t scannedDots_ = 0;  // dots of the current frame already scanned
  bool wantRendered_ = false;
  bool wantRaw_ = false;
  FrameImage image_;

  std::array<uint8_t, 25> crtc_{};
  uint8_t crtcIndex_ = 0;
  std::array<uint8_t, 21> attr_{};
  uint8_t attrIndex_ = 0;
  bool attrExpectData_ = false;
};

}  // namespace vpc
