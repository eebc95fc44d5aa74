#include "gfx/blit.h"

#include "gfx/layers.h"

namespace gfx {
namespace {

// True when every row of the picture lies inside the sheet, so that rows can
// be read straight; a frame table entry always does.
bool insideSheet(const assets::SpriteFrame& frame) {
  return frame.height == 0 ||
         uint32_t(frame.sheetOffset) + uint32_t(assets::SHEET_WIDTH) * (frame.height - 1u) + 2u * frame.widthWords <=
             uint32_t(assets::ART_SHEET_BYTES);
}

}  // namespace

void blitOverBackground(const assets::SpriteFrame& frame, uint16_t destination) {
  const uint32_t width = 2u * frame.widthWords;
  const bool direct = insideSheet(frame);
  for (uint16_t r = 0; r < frame.height; ++r) {
    const uint16_t rowStart = uint16_t(destination + SCREEN_WIDTH * r);
    const uint32_t sheetRow = frame.sheetOffset + uint32_t(assets::SHEET_WIDTH) * r;
    if (direct && rowStart + width <= 0x10000u) {
      // The common case: neither the sheet row nor the screen row wraps.
      const uint8_t* picture = assets::ART_SHEET.data() + sheetRow;
      uint8_t* out = screen.base + rowStart;
      const uint8_t* background = backBuffer.base + rowStart;
      for (uint32_t c = 0; c < width; ++c) out[c] = uint8_t(picture[c] | background[c]);
      continue;
    }
    for (uint32_t c = 0; c < width; ++c) {
      const uint16_t o = uint16_t(rowStart + c);
      screen[o] = uint8_t(assets::sheetPixel(sheetRow + c) | backBuffer[o]);
    }
  }
}

void blitTransparent(const assets::SpriteFrame& frame, uint16_t destination) {
  for (uint16_t r = 0; r < frame.height; ++r) {
    for (uint16_t c = 0; c < 2 * frame.widthWords; ++c) {
      const uint8_t v = assets::sheetPixel(frame.sheetOffset + uint32_t(assets::SHEET_WIDTH) * r + c);
      if (v != 0) screen[uint16_t(destination + SCREEN_WIDTH * r + c)] = v;
    }
  }
}

}  // namespace gfx
