#include "gfx/blit.h"

#include "gfx/layers.h"

namespace gfx {

void blitOverBackground(const assets::SpriteFrame& frame, uint16_t destination) {
  for (uint16_t r = 0; r < frame.height; ++r) {
    const uint16_t rowStart = uint16_t(destination + SCREEN_WIDTH * r);
    const uint32_t sheetRow = frame.sheetOffset + uint32_t(assets::SHEET_WIDTH) * r;
    for (uint16_t w = 0; w < frame.widthWords; ++w) {
      for (uint16_t half = 0; half < 2; ++half) {
        const uint16_t o = uint16_t(rowStart + 2 * w + half);
        screen[o] = uint8_t(assets::sheetPixel(sheetRow + 2u * w + half) | backBuffer[o]);
      }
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
