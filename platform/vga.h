// The VGA: video memory, DAC, attribute and CRT controllers and the beam.
// What the beam scans goes to the monitor (monitor.h), which keeps the
// picture. Every register write tells the monitor, which draws in full from
// there on: a register added here needs nothing of the monitor.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <span>

#include "platform/clock.h"
#include "platform/dac.h"
#include "platform/frame_image.h"
#include "platform/monitor.h"
#include "platform/scan_timing.h"

namespace vpc {

// Ports: the card answers 0x3C0 to 0x3DF.
constexpr bool isVgaPort(uint16_t port) { return port >= 0x3C0 && port <= 0x3DF; }
inline constexpr uint16_t ATTRIBUTE_PORT = 0x3C0;  // attribute controller: index and data alternate
inline constexpr uint16_t DAC_WRITE_INDEX_PORT = 0x3C8;
inline constexpr uint16_t DAC_DATA_PORT = 0x3C9;
inline constexpr uint16_t CRTC_INDEX_PORT = 0x3D4;
inline constexpr uint16_t CRTC_DATA_PORT = 0x3D5;
inline constexpr uint16_t INPUT_STATUS_1_PORT = 0x3DA;

// CRT controller registers and their fields.
inline constexpr uint8_t CRTC_MAX_SCAN_LINE = 0x09;
inline constexpr uint8_t CRTC_CURSOR_START = 0x0A;
inline constexpr uint8_t CRTC_CURSOR_END = 0x0B;
inline constexpr uint8_t CRTC_START_ADDRESS_HIGH = 0x0C;
inline constexpr uint8_t CRTC_START_ADDRESS_LOW = 0x0D;
inline constexpr uint8_t CRTC_CURSOR_HIGH = 0x0E;  // cursor location
inline constexpr uint8_t CRTC_CURSOR_LOW = 0x0F;
inline constexpr uint8_t MAX_SCAN_LINE_FIELD = 0x1F;  // scan lines a character row, minus one
inline constexpr uint8_t CURSOR_LINE_FIELD = 0x1F;    // in cursor start and end
inline constexpr uint8_t CURSOR_DISABLED = 0x20;      // in cursor start

// Attribute controller registers and their fields.
inline constexpr uint8_t ATTR_INDEX_FIELD = 0x1F;
inline constexpr uint8_t ATTR_PALETTE_ADDRESS_SOURCE = 0x20;  // in the index: the display reads the palette
inline constexpr uint8_t ATTR_MODE_CONTROL = 0x10;
inline constexpr uint8_t ATTR_OVERSCAN = 0x11;
inline constexpr uint8_t MODE_CONTROL_GRAPHICS = 0x01;
inline constexpr uint8_t MODE_CONTROL_LINE_GRAPHICS = 0x04;  // the ninth dot repeats the eighth in 0xC0..0xDF
inline constexpr uint8_t MODE_CONTROL_BLINK = 0x08;  // attribute bit 7 blinks instead of brightening the background
inline constexpr uint8_t MODE_CONTROL_256_COLOURS = 0x40;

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
  const ScanTiming& timing() const { return timingOf(mode_); }

  // Segment 0xA000. The program writes it directly and at any time: the
  // monitor compares what the beam scans with what it showed last.
  std::array<uint8_t, 0x10000> graphicsMemory{};
  // Segment 0xB800: character, attribute.
  const std::array<uint8_t, 0x8000>& textMemory() const { return textMemory_; }
  // Text memory for writing at time `now`: the beam is brought up to it first.
  std::span<uint8_t, 0x8000> changeText(Ticks now);

  const Dac& dac() const { return dac_; }

  // The card's ports at time `now`. A write that changes
  // what the beam shows brings the beam up to `now` first.
  void writePort(uint16_t port, uint8_t value, Ticks now);
  // Inline: the status register is polled between all the timer's ticks.
  uint8_t readPort(uint16_t port, Ticks now) {
    if (port == INPUT_STATUS_1_PORT) {
      attrExpectData_ = false;
      return status(now);
    }
    return port == CRTC_DATA_PORT && crtcIndex_ < crtc_.size() ? crtc_[crtcIndex_] : 0xFF;
  }
  // The retrace bit of a status read `sinceStart` units after the frame's
  // start, before its end: what readPort gives, without the rest of the
  // status.
  bool readRetrace(uint64_t sinceStart) {
    attrExpectData_ = false;
    return sinceStart < retraceLength_;
  }
  // Port 0x3C8 with `startIndex`, then every value to port 0x3C9, all at one
  // instant, while no frame is kept: a new colour then shows in no picture,
  // and only the text picture needs to know that one changed.
  void writeDacBlock(uint8_t startIndex, std::span<const uint8_t> values) {
    assert(!capturing());
    if (dac_.writeBlock(startIndex, values)) monitor_.textChanged();
  }

  uint8_t crtc(uint8_t index) const { return crtc_[index % crtc_.size()]; }
  // A CRT controller register set without a port access.
  void setCrtc(uint8_t index, uint8_t value);
  uint8_t attribute(uint8_t index) const { return attr_[index % attr_.size()]; }

  // --- beam timing ---------------------------------------------------------
  Ticks frameStart() const { return frameStart_; }
  Ticks frameEnd() const { return frameEnd_; }
  Ticks retraceEnd() const { return retraceEnd_; }
  // The same two ends as units from the frame's start.
  uint64_t frameLength() const { return frameLength_; }
  uint64_t retraceLength() const { return retraceLength_; }
  uint64_t frameNumber() const { return frameNumber_; }
  // Input status register 1 as it reads at time t within the current frame.
  // Inline: the status register is read on both sides of every timer tick.
  uint8_t status(Ticks t) const {
    const ScanTiming& tm = timing();
    const uint64_t pos = uint64_t(t - frameStart_);
    const uint64_t line = pos / tm.unitsPerLine();
    const uint64_t inLine = pos % tm.unitsPerLine();
    uint8_t s = 0;
    if (line < ScanTiming::RETRACE_LINES) s |= STATUS_VERTICAL_RETRACE;
    const bool activeLine =
        line >= ScanTiming::FIRST_ACTIVE_LINE && line < ScanTiming::FIRST_ACTIVE_LINE + ScanTiming::ACTIVE_LINES;
    if (!activeLine || inLine >= uint64_t(tm.activeDots) * tm.unitsPerDot) s |= STATUS_DISPLAY_DISABLED;
    return s;
  }
  // The next frame begins; called exactly at frameEnd().
  void startNextFrame();

  // --- the picture ---------------------------------------------------------
  // Which parts of the current frame to keep; reset at every frame start.
  void captureFrame(Capture what);
  // Inline and one flag: asked at every access of a timer tick.
  bool capturing() const { return capturing_; }
  // Scans the beam forward to time t with the present memory and colours.
  void scanTo(Ticks t) {
    if (capturing()) scanForward(t);
  }
  // The frame scanned so far (the whole frame once called at its end).
  const FrameImage& image() const { return monitor_.image(); }

 private:
  // Port 0x3C9: one DAC value.
  void writeDacData(uint8_t value) {
    const int entry = dac_.writeData(value);
    if (entry >= 0) monitor_.colourChanged(scannedDots_, uint8_t(entry), dac_.rgb()[size_t(entry)]);
  }
  void writeCrtcData(uint8_t value);
  // Port 0x3C0: index and data alternate; reading 0x3DA resets to index.
  void writeAttribute(uint8_t value);
  void scanForward(Ticks t);
  void scanLine(uint32_t line, uint32_t fromDot, uint32_t toDot);
  void drawText(uint32_t* out, uint32_t y, uint32_t fromDot, uint32_t toDot) const;
  // The frame begins at `start` in the present mode.
  void setFrameStart(Ticks start) {
    frameLength_ = timing().unitsPerFrame();
    retraceLength_ = timing().unitsPerLine() * ScanTiming::RETRACE_LINES;
    frameStart_ = start;
    frameEnd_ = start + frameLength_;
    retraceEnd_ = start + retraceLength_;
  }

  uint8_t mode_ = 0x03;
  std::array<uint8_t, 0x8000> textMemory_{};
  Dac dac_;
  std::array<uint8_t, 25> crtc_{};
  uint8_t crtcIndex_ = 0;
  std::array<uint8_t, 21> attr_{};
  uint8_t attrIndex_ = 0;
  bool attrExpectData_ = false;

  Ticks frameStart_ = 0;
  Ticks frameEnd_ = 0;  // kept with frameStart_: the scheduler asks for them at every event
  Ticks retraceEnd_ = 0;
  uint64_t frameLength_ = 0;
  uint64_t retraceLength_ = 0;
  uint64_t frameNumber_ = 0;
  uint64_t scannedDots_ = 0;  // dots of the current frame already scanned
  Monitor monitor_;
  bool capturing_ = false;  // monitor_.capturing(), kept with it
};

}  // namespace vpc
