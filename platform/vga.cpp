#include "platform/vga.h"

#include <algorithm>
#include <cstring>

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
  noteProgramRan();  // the memory is cleared
  crtc_.fill(0);
  attr_.fill(0);
  for (int i = 0; i < 768; i += 3) dac.setEntry(uint8_t(i / 3), 0, 0, 0);
  if (mode_ == 0x13) {
    graphicsMemory.fill(0);
    crtc_[CRTC_MAX_SCAN_LINE] = 0x41;  // each row scanned twice
    for (int i = 0; i < 16; ++i) attr_[i] = uint8_t(i);
    attr_[0x10] = 0x41;
    loadDefaultMode13Palette(dac);
  } else {
    for (size_t i = 0; i < textMemory.size(); i += 2) {
      textMemory[i] = 0x20;
      textMemory[i + 1] = 0x07;
    }
    crtc_[CRTC_MAX_SCAN_LINE] = 0x4F;  // 16 scan lines a character row
    crtc_[CRTC_CURSOR_START] = 0x0D;
    crtc_[CRTC_CURSOR_END] = 0x0E;
    for (int i = 0; i < 16; ++i) attr_[i] = TEXT_ATTRIBUTE_PALETTE[i];
    attr_[0x10] = 0x0C;  // line graphics and blink enabled
    loadSixtyFourColours(dac);
  }
  attr_[ATTR_OVERSCAN] = 0;
  noteTextChange();
}

void Vga::writeCrtcData(uint8_t value) {
  if (crtcIndex_ < crtc_.size()) crtc_[crtcIndex_] = value;
  noteTextChange();
}

void Vga::writeDacData(uint8_t value) {
  const int entry = dac.writeData(value);
  if (entry < 0) return;
  noteTextChange();
  if (!wantRendered_ || mode_ != 0x13) return;
  const uint32_t rgb = dac.rgb()[entry];
  events_.push_back({scannedDots_, uint8_t(entry), rgb});
  if (incremental_) setDiffers(uint8_t(entry), rgb != shadowRgb_[entry]);
}

void Vga::setDiffers(uint8_t index, bool differs) { differs_.set(index, differs); }

void Vga::markChanged(uint32_t y, uint32_t fromDot, uint32_t toDot) {
  if (fromDot >= toDot) return;
  const uint32_t blockDots = timing().activeDots / FrameImage::CHANGE_BLOCKS;
  const uint32_t first = fromDot / blockDots, last = (toDot - 1) / blockDots;
  image_.changedBlocks[y] |= ((uint64_t(2) << last) - 1) & ~((uint64_t(1) << first) - 1);
}

uint8_t Vga::readCrtcData() const { return crtcIndex_ < crtc_.size() ? crtc_[crtcIndex_] : 0xFF; }

void Vga::writeAttribute(uint8_t value) {
  if (!attrExpectData_) {
    attrIndex_ = uint8_t(value & 0x1F);
  } else if (attrIndex_ < attr_.size()) {
    attr_[attrIndex_] = value;
    noteTextChange();
  }
  attrExpectData_ = !attrExpectData_;
}

uint8_t Vga::status(Ticks t) const {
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

void Vga::startNextFrame() {
  frameStart_ = frameEnd();
  ++frameNumber_;
  scannedDots_ = 0;
  wantRendered_ = false;
  wantRaw_ = false;
}

void Vga::captureFrame(bool rendered, bool raw) {
  wantRendered_ = rendered;
  wantRaw_ = raw && mode_ == 0x13;
  image_.number = frameNumber_;
  image_.mode = mode_;
  image_.hasRendered = wantRendered_;
  image_.hasRaw = wantRaw_;
  image_.width = int(timing().activeDots);
  image_.height = int(ScanTiming::ACTIVE_LINES);
  if (wantRaw_) image_.rawPalette = dac.entries();
  if (!wantRendered_) return;

  const size_t size = size_t(image_.width) * image_.height;
  incremental_ =
      lastRenderedFrame_ + 1 == int64_t(frameNumber_) && lastRenderedMode_ == mode_ && image_.rgb.size() == size;
  lastRenderedFrame_ = int64_t(frameNumber_);
  lastRenderedMode_ = mode_;
  // No clearing: the scan writes every active dot that may differ before the
  // frame is handed on, and the others still hold the last frame's colours.
  image_.rgb.resize(size);
  image_.changesKnown = incremental_;
  image_.changedBlocks.fill(incremental_ ? 0 : FrameImage::ALL_CHANGED);

  if (mode_ == 0x13) {
    previousStartRgb_ = startRgb_;
    startRgb_ = dac.rgb();
    previousEvents_.swap(events_);
    events_.clear();
    previousEventNext_ = 0;
    shownRows_.resize(200 * 320);
    firstLines_.resize(200 * 320);
    previousLineUncertain_ = lineUncertain_;
    lineUncertain_.fill(false);
    if (incremental_) {
      shadowRgb_ = previousStartRgb_;
      for (int i = 0; i < 256; ++i) differs_.set(size_t(i), startRgb_[i] != shadowRgb_[i]);
    }
  } else {
    // The cursor blinks every 8 frames, blinking characters every 16.
    if (frameNumber_ % 8 == 0) noteTextChange();
    const bool scanAll = !incremental_ || textChangedFrames_ > 0;
    if (textChangedFrames_ > 0) --textChangedFrames_;
    textSkipping_ = !scanAll;
  }
}

void Vga::scanTo(Ticks t) {
  if (!capturing()) return;
  const ScanTiming& tm = timing();
  const uint64_t pos = uint64_t(t - frameStart_);
  // A dot that starts before t has been scanned with the state before t.
  const uint64_t target = std::min<uint64_t>((pos + tm.unitsPerDot - 1) / tm.unitsPerDot, tm.dotsPerFrame());
  while (scannedDots_ < target) {
    const uint32_t line = uint32_t(scannedDots_ / tm.dotsPerLine);
    const uint32_t from = uint32_t(scannedDots_ % tm.dotsPerLine);
    const uint32_t to = uint32_t(std::min<uint64_t>(target - uint64_t(line) * tm.dotsPerLine, tm.dotsPerLine));
    scanLine(line, from, to);
    scannedDots_ = uint64_t(line) * tm.dotsPerLine + to;
  }
}

void Vga::scanLine(uint32_t line, uint32_t fromDot, uint32_t toDot) {
  if (line < ScanTiming::FIRST_ACTIVE_LINE || line >= ScanTiming::FIRST_ACTIVE_LINE + ScanTiming::ACTIVE_LINES) return;
  const uint32_t active = timing().activeDots;
  if (fromDot >= active) return;
  toDot = std::min(toDot, active);
  const uint32_t y = line - ScanTiming::FIRST_ACTIVE_LINE;
  if (mode_ == 0x13) {
    scanMode13(y, fromDot, toDot);
  } else {
    scanText(y, fromDot, toDot);
  }
}

void Vga::scanMode13(uint32_t y, uint32_t fromDot, uint32_t toDot) {
  const uint8_t* row = graphicsMemory.data() + (y / 2) * 320;
  if (wantRendered_) {
    const uint64_t lineStart = uint64_t(ScanTiming::FIRST_ACTIVE_LINE + y) * MODE13_TIMING.dotsPerLine;
    uint32_t d = fromDot;
    while (d < toDot) {
      uint32_t end = toDot;
      if (incremental_) {
        // The last frame's colour changes up to this dot, beside the present ones.
        while (previousEventNext_ < previousEvents_.size() &&
               previousEvents_[previousEventNext_].dot <= lineStart + d) {
          const DacEvent& e = previousEvents_[previousEventNext_++];
          shadowRgb_[e.index] = e.rgb;
          setDiffers(e.index, dac.rgb()[e.index] != e.rgb);
        }
        if (previousEventNext_ < previousEvents_.size() && previousEvents_[previousEventNext_].dot < lineStart + toDot)
          end = uint32_t(previousEvents_[previousEventNext_].dot - lineStart);
      }
      scanMode13Span(y, d, end);
      d = end;
    }
  }
  if (wantRaw_ && (y & 1) == 0) {
    // A pixel is taken as its first dot (the even one) shows it.
    const uint32_t first = (fromDot + 1) / 2, end = (toDot + 1) / 2;
    if (first < end) std::memcpy(image_.raw.data() + (y / 2) * 320 + first, row + first, end - first);
  }
}

void Vga::scanMode13Span(uint32_t y, uint32_t fromDot, uint32_t toDot) {
  const uint32_t k = y / 2;
  const uint8_t* row = graphicsMemory.data() + k * 320;
  uint8_t* shown = shownRows_.data() + k * 320;
  uint8_t* first = firstLines_.data() + k * 320;
  uint32_t* out = image_.rgb.data() + size_t(y) * 640;
  const uint32_t* rgb = dac.rgb().data();
  const uint32_t firstPixel = fromDot / 2, endPixel = (toDot + 1) / 2, count = endPixel - firstPixel;
  if ((fromDot & 1) != 0 && row[firstPixel] != splitIndex_) lineUncertain_[y] = true;
  if ((toDot & 1) != 0) splitIndex_ = row[toDot / 2];
  PixelBits changed;
  const bool same = !rowDifferences(k, firstPixel, endPixel, changed);

  constexpr uint32_t BLOCK_DOTS = 640 / FrameImage::CHANGE_BLOCKS;  // even: a pixel's dots share a block
  if (!incremental_ || previousLineUncertain_[y]) {
    for (uint32_t d = fromDot; d < toDot; ++d) out[d] = rgb[row[d >> 1]];
    markChanged(y, fromDot, toDot);
  } else if (differs_.any()) {
    // Some colours are not the last frame's: a pixel differs if its index
    // does, or its index names such a colour.
    uint64_t blocks = 0;
    for (uint32_t d = fromDot; d < toDot; ++d) {
      const uint32_t p = d >> 1;
      if (row[p] == shown[p] && !differs_[row[p]]) continue;
      out[d] = rgb[row[p]];
      blocks |= uint64_t(1) << (d / BLOCK_DOTS);
    }
    image_.changedBlocks[y] |= blocks;
  } else if (!same) {
    // The colours are those of the last frame: only pixels with another
    // index differ.
    uint64_t blocks = 0;
    forEachPixel(changed, [&](uint32_t p) {
      const uint32_t d0 = std::max(2 * p, fromDot), d1 = std::min(2 * p + 2, toDot);
      const uint32_t colour = rgb[row[p]];
      for (uint32_t d = d0; d < d1; ++d) out[d] = colour;
      blocks |= uint64_t(1) << (d0 / BLOCK_DOTS);
    });
    image_.changedBlocks[y] |= blocks;
  }

  if ((y & 1) == 0) {
    // The first line: kept aside only once it differs from the last frame.
    if (fromDot == 0) firstLineDiffers_[k] = false;
    if (!same && !firstLineDiffers_[k]) {
      std::memcpy(first, shown, firstPixel);
      firstLineDiffers_[k] = true;
    }
    if (firstLineDiffers_[k]) std::memcpy(first + firstPixel, row + firstPixel, count);
    return;
  }
  // The second line: did the first show the same?
  const bool likeFirst = firstLineDiffers_[k] ? !anyPixel(differingPixels(row, first, firstPixel, endPixel)) : same;
  if (!likeFirst) lineUncertain_[y - 1] = true;
  // A pixel is kept once both its dots are scanned.
  const uint32_t done = toDot / 2;
  if (!same && done > firstPixel) {
    std::memcpy(shown + firstPixel, row + firstPixel, done - firstPixel);
    rowEpoch_[k] = 0;
  }
}

bool Vga::rowDifferences(uint32_t k, uint32_t first, uint32_t end, PixelBits& bits) {
  if (rowEpoch_[k] != programEpoch_) {
    rowDifferences_[k] = differingPixels(graphicsMemory.data() + k * 320, shownRows_.data() + k * 320);
    rowDiffers_[k] = anyPixel(rowDifferences_[k]);
    rowEpoch_[k] = programEpoch_;
  }
  if (!rowDiffers_[k]) return false;
  bits = within(rowDifferences_[k], first, end);
  return anyPixel(bits);
}

void Vga::scanText(uint32_t y, uint32_t fromDot, uint32_t toDot) {
  if (!wantRendered_) return;
  if (textSkipping_) {
    if (textChangedFrames_ == 0) return;  // nothing differs from the last frame
    textSkipping_ = false;
  }
  markChanged(y, fromDot, toDot);
  const uint32_t height = (crtc_[CRTC_MAX_SCAN_LINE] & 0x1F) + 1u;
  const uint32_t row = y / height;
  const uint32_t glyphLine = y % height;
  const uint32_t start = uint32_t(crtc_[0x0C] << 8 | crtc_[0x0D]);
  const uint32_t cursor = uint32_t(crtc_[CRTC_CURSOR_HIGH] << 8 | crtc_[CRTC_CURSOR_LOW]);
  const bool cursorOn = !(crtc_[CRTC_CURSOR_START] & 0x20) && (frameNumber_ & 8) == 0 &&
                        glyphLine >= (crtc_[CRTC_CURSOR_START] & 0x1Fu) &&
                        glyphLine <= (crtc_[CRTC_CURSOR_END] & 0x1Fu);
  const bool blinkEnabled = (attr_[0x10] & 0x08) != 0;
  const bool blinkHidden = (frameNumber_ & 16) != 0;
  const bool lineGraphics = (attr_[0x10] & 0x04) != 0;
  const std::array<uint32_t, 256>& rgb = dac.rgb();
  uint32_t* out = image_.rgb.data() + size_t(y) * 720;
  for (uint32_t d = fromDot; d < toDot; ++d) {
    const uint32_t column = d / 9, bit = d % 9;
    const uint32_t address = (start + row * 80 + column) & 0x3FFF;
    const uint8_t ch = textMemory[2 * address];
    const uint8_t at = textMemory[2 * address + 1];
    uint8_t fg = uint8_t(at & 0x0F);
    uint8_t bg = uint8_t(blinkEnabled ? (at >> 4) & 0x07 : at >> 4);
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
    out[d] = rgb[attr_[ink ? fg : bg]];
  }
}

}  // namespace vpc
