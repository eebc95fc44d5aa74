/*
 * Models the display card as state that the beam reads lazily. A mode set loads the registers, the
 * colours and one of the two memories. Port writes that alter the picture first let scanTo draw
 * the dots already due, so those still show the old state. Scanning cuts the elapsed time into
 * lines and passes each visible piece to the monitor, from graphics memory or as text drawn here.
 * In each frame startNextFrame comes before captureFrame, and without a capture nothing is
 * scanned.
 */
#include "platform/vga.h"

#include <algorithm>

#include "platform/text_font.h"

namespace vpc {
namespace {

// Attribute palette of the colour text mode: the 16 text colours name these
// entries of the 64-colour table that the BIOS loads into the DAC.
constexpr std::array<uint8_t, 16> TEXT_ATTRIBUTE_PALETTE = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                            0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Entry e of the 64-colour table: bits 0..2 are blue, green, red at 2/3,
// bits 3..5 the same at 1/3 of full intensity.
void setSixtyFourColour(Dac& dac, uint8_t index, uint8_t e) {
  // Each channel comes out as 0, 21, 42 or 63. Entry 0x14 has bits 2 and 4 set: red 42, green 21,
  // blue 0, which is brown.
  auto level = [e](int high, int low) { return uint8_t(((e >> high) & 1) * 42 + ((e >> low) & 1) * 21); };
  dac.setEntry(index, level(2, 5), level(1, 4), level(0, 3));
}

void loadSixtyFourColours(Dac& dac) {
  for (int i = 0; i < 64; ++i) setSixtyFourColour(dac, uint8_t(i), uint8_t(i));
}

// The 256-colour BIOS palette: the 16 text colours, a grey ramp, then
// ramps of hue at three brightness levels. Nothing in the intro shows these,
// but a mode set must leave defined colours.
void loadDefaultMode13Palette(Dac& dac) {
  for (int i = 0; i < 16; ++i) setSixtyFourColour(dac, uint8_t(i), TEXT_ATTRIBUTE_PALETTE[i]);
  for (int i = 0; i < 16; ++i) {
    const uint8_t g = uint8_t(i * 63 / 15);
    dac.setEntry(uint8_t(16 + i), g, g, g);
  }
  // Three bands of 72 entries, where three neighbouring entries share a hue. The channels run
  // between 63 and 0 in band 0, 42 and 7 in band 1, 21 and 14 in band 2. Entry 35 has hue 1, so
  // seg is 0 and frac is 1 * 63 / 4 = 15: red 63, green 15, blue 0.
  for (int i = 32; i < 248; ++i) {
    const int band = (i - 32) / 72;     // brightness
    const int hue = (i - 32) % 72 / 3;  // 24 hues
    const int top = 63 - band * 21;
    const int low = band * 7;
    const int seg = hue / 4, frac = (hue % 4) * (top - low) / 4;
    int r = low, g = low, b = low;
    switch (seg) {
      case 0:
        r = top;
        g = low + frac;
        break;
      case 1:
        r = top - frac;
        g = top;
        break;
      case 2:
        g = top;
        b = low + frac;
        break;
      case 3:
        g = top - frac;
        b = top;
        break;
      case 4:
        b = top;
        r = low + frac;
        break;
      default:
        b = top - frac;
        r = top;
        break;
    }
    dac.setEntry(uint8_t(i), uint8_t(r), uint8_t(g), uint8_t(b));
  }
  for (int i = 248; i < 256; ++i) dac.setEntry(uint8_t(i), 0, 0, 0);
}

}  // namespace

Vga::Vga() { setMode(0x03); }

void Vga::setMode(uint8_t mode) {
  mode_ = mode == 0x13 ? 0x13 : 0x03;
  crtc_.fill(0);
  attr_.fill(0);
  for (int i = 0; i < 768; i += 3) dac_.setEntry(uint8_t(i / 3), 0, 0, 0);
  if (mode_ == 0x13) {
    graphicsMemory.fill(0);
    crtc_[CRTC_MAX_SCAN_LINE] = 0x41;  // each row scanned twice
    for (int i = 0; i < 16; ++i) attr_[i] = uint8_t(i);
    attr_[ATTR_MODE_CONTROL] = MODE_CONTROL_256_COLOURS | MODE_CONTROL_GRAPHICS;
    loadDefaultMode13Palette(dac_);
  } else {
    for (size_t i = 0; i < textMemory_.size(); i += 2) {
      textMemory_[i] = 0x20;
      textMemory_[i + 1] = 0x07;
    }
    crtc_[CRTC_MAX_SCAN_LINE] = 0x4F;  // 16 scan lines a character row
    crtc_[CRTC_CURSOR_START] = 0x0D;
    crtc_[CRTC_CURSOR_END] = 0x0E;
    for (int i = 0; i < 16; ++i) attr_[i] = TEXT_ATTRIBUTE_PALETTE[i];
    attr_[ATTR_MODE_CONTROL] = MODE_CONTROL_BLINK | MODE_CONTROL_LINE_GRAPHICS;
    loadSixtyFourColours(dac_);
  }
  attr_[ATTR_OVERSCAN] = 0;
  // The start stays, but the frame and retrace lengths depend on mode_ and must be worked out
  // again.
  setFrameStart(frameStart_);
  monitor_.registersChanged();
}

std::span<uint8_t, 0x8000> Vga::changeText(Ticks now) {
  // Dots already due must be drawn from the old text. The caller has to write through the span
  // before time moves on, since later writes are not announced to the monitor.
  scanTo(now);
  monitor_.textChanged();
  return textMemory_;
}

void Vga::writePort(uint16_t port, uint8_t value, Ticks now) {
  switch (port) {
    case ATTRIBUTE_PORT:
      scanTo(now);
      writeAttribute(value);
      break;
    case DAC_WRITE_INDEX_PORT: dac_.setWriteIndex(value); break;
    case DAC_DATA_PORT:
      // The values before the last one of an entry leave the visible colours alone, so they need
      // no scan.
      if (dac_.nextValueCompletes()) scanTo(now);
      writeDacData(value);
      break;
    case CRTC_INDEX_PORT: crtcIndex_ = value; break;
    case CRTC_DATA_PORT:
      scanTo(now);
      writeCrtcData(value);
      break;
    default: break;
  }
}

void Vga::setCrtc(uint8_t index, uint8_t value) {
  crtc_[index % crtc_.size()] = value;
  monitor_.registersChanged();
}

void Vga::writeCrtcData(uint8_t value) {
  if (crtcIndex_ < crtc_.size()) crtc_[crtcIndex_] = value;
  monitor_.registersChanged();
}

// The index is cut to 0..31 but only 0..20 exist. Data for a higher index is dropped, yet the
// toggle below still flips, or the next index would be taken for data.
void Vga::writeAttribute(uint8_t value) {
  if (!attrExpectData_) {
    attrIndex_ = uint8_t(value & ATTR_INDEX_FIELD);
  } else if (attrIndex_ < attr_.size()) {
    attr_[attrIndex_] = value;
    monitor_.registersChanged();
  }
  attrExpectData_ = !attrExpectData_;
}

void Vga::startNextFrame() {
  setFrameStart(frameEnd_);
  ++frameNumber_;
  scannedDots_ = 0;
  monitor_.endFrame();
  capturing_ = false;
}

void Vga::captureFrame(Capture what) {
  const bool rendered = includesRendered(what);
  // The cursor blinks every 8 frames, blinking characters every 16.
  if (rendered && mode_ != 0x13 && frameNumber_ % 8 == 0) monitor_.textChanged();
  monitor_.beginFrame(frameNumber_, mode_, rendered, includesRaw(what), dac_);
  capturing_ = monitor_.capturing();
}

void Vga::scanForward(Ticks t) {
  const ScanTiming& tm = timing();
  const uint64_t pos = uint64_t(t - frameStart_);
  // A dot that starts before t has been scanned with the state before t.
  const uint64_t target = std::min<uint64_t>((pos + tm.unitsPerDot - 1) / tm.unitsPerDot, tm.dotsPerFrame());
  if (scannedDots_ >= target) return;
  monitor_.scanResumes();
  uint32_t line = uint32_t(scannedDots_ / tm.dotsPerLine);
  uint32_t from = uint32_t(scannedDots_ % tm.dotsPerLine);
  while (scannedDots_ < target) {
    const uint64_t lineStart = uint64_t(line) * tm.dotsPerLine;
    const uint32_t to = uint32_t(std::min<uint64_t>(target - lineStart, tm.dotsPerLine));
    scanLine(line, from, to);
    scannedDots_ = lineStart + to;
    ++line;
    from = 0;
  }
}

void Vga::scanLine(uint32_t line, uint32_t fromDot, uint32_t toDot) {
  if (line < ScanTiming::FIRST_ACTIVE_LINE || line >= ScanTiming::FIRST_ACTIVE_LINE + ScanTiming::ACTIVE_LINES) return;
  const uint32_t active = timing().activeDots;
  if (fromDot >= active) return;
  toDot = std::min(toDot, active);
  const uint32_t y = line - ScanTiming::FIRST_ACTIVE_LINE;
  if (mode_ == 0x13) {
    // Two scan lines share a row of 320 bytes: y = 399 reads row 199, at offset 63680.
    monitor_.scanned(y, fromDot, toDot, graphicsMemory.data() + (y / 2) * 320, dac_.rgb());
  } else if (uint32_t* out = monitor_.textLine(y, fromDot, toDot)) {
    drawText(out, y, fromDot, toDot);
  }
}

void Vga::drawText(uint32_t* out, uint32_t y, uint32_t fromDot, uint32_t toDot) const {
  const uint32_t height = (crtc_[CRTC_MAX_SCAN_LINE] & MAX_SCAN_LINE_FIELD) + 1u;
  const uint32_t row = y / height;
  const uint32_t glyphLine = y % height;
  const uint32_t start = uint32_t(crtc_[CRTC_START_ADDRESS_HIGH] << 8 | crtc_[CRTC_START_ADDRESS_LOW]);
  const uint32_t cursor = uint32_t(crtc_[CRTC_CURSOR_HIGH] << 8 | crtc_[CRTC_CURSOR_LOW]);
  const bool cursorOn = !(crtc_[CRTC_CURSOR_START] & CURSOR_DISABLED) && (frameNumber_ & 8) == 0 &&
                        glyphLine >= (crtc_[CRTC_CURSOR_START] & CURSOR_LINE_FIELD) &&
                        glyphLine <= (crtc_[CRTC_CURSOR_END] & CURSOR_LINE_FIELD);
  const bool blinkEnabled = (attr_[ATTR_MODE_CONTROL] & MODE_CONTROL_BLINK) != 0;
  const bool blinkHidden = (frameNumber_ & 16) != 0;
  const bool lineGraphics = (attr_[ATTR_MODE_CONTROL] & MODE_CONTROL_LINE_GRAPHICS) != 0;
  const std::array<uint32_t, 256>& rgb = dac_.rgb();
  for (uint32_t d = fromDot; d < toDot; ++d) {
    const uint32_t column = d / 9, bit = d % 9;
    // The address wraps after 16384 cells, which keeps both bytes of a cell inside the 32 KiB of
    // text memory.
    const uint32_t address = (start + row * 80 + column) & 0x3FFF;
    const uint8_t ch = textMemory_[2 * address];
    const uint8_t at = textMemory_[2 * address + 1];
    uint8_t fg = uint8_t(at & 0x0F);
    uint8_t bg = uint8_t(blinkEnabled ? (at >> 4) & 0x07 : at >> 4);
    // A hidden character is painted in its own background colour. Attribute 0x9F is white on blue,
    // and plain blue in frames 16 to 31.
    if (blinkEnabled && (at & 0x80) && blinkHidden) fg = bg;
    bool ink = false;
    if (glyphLine < 16) {
      const uint8_t bits = TEXT_FONT[size_t(ch) * 16 + glyphLine];
      if (bit < 8) {
        ink = (bits >> (7 - bit)) & 1;
      } else {
        ink = lineGraphics && ch >= 0xC0 && ch <= 0xDF && (bits & 1);  // the ninth dot
      }
    }
    if (cursorOn && address == (cursor & 0x3FFF)) ink = true;
    // Colours go through two tables: the attribute palette gives a DAC index, and the DAC gives
    // the RGB value.
    out[d] = rgb[attr_[ink ? fg : bg]];
  }
}

}  // namespace vpc
