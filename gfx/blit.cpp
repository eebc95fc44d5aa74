/*
 * Draws art-sheet rectangles into the bound screen, either merged with the back buffer or as
 * non-zero pixels only, so bindSurfaces must run first.
 */
#include "gfx/blit.h"

#include "gfx/layers.h"
#include "gfx/pixel_rows.h"

namespace gfx {

void blitOverBackground(const assets::SpriteFrame& frame, uint16_t destination) {
  const uint32_t width = 2u * frame.widthWords;
  const uint16_t height = frame.height;
  // Both tests must hold, since orRows uses plain pointers: 32x20 pixels at 60000 would end at
  // 66112, past 65536, and take the loop below.
  if (rowsInsideSheet(frame.sheetOffset, width, height) && rowsInsideWindow(destination, width, height)) {
    // Every sprite of the aquarium: no offset of the rectangle wraps.
    orRows(screen.base + destination, assets::ART_SHEET.data() + frame.sheetOffset, backBuffer.base + destination,
           width, height);
    return;
  }
  for (uint16_t r = 0; r < height; ++r) {
    const uint16_t rowStart = uint16_t(destination + SCREEN_WIDTH * r);
    const uint32_t sheetRow = frame.sheetOffset + uint32_t(assets::SHEET_WIDTH) * r;
    for (uint32_t c = 0; c < width; ++c) {
      // The cast wraps each pixel: row start 65530 plus column 10 lands at offset 4.
      const uint16_t o = uint16_t(rowStart + c);
      screen[o] = uint8_t(assets::sheetPixel(sheetRow + c) | backBuffer[o]);
    }
  }
}

void blitTransparent(const assets::SpriteFrame& frame, uint16_t destination) {
  for (uint16_t r = 0; r < frame.height; ++r) {
    for (uint16_t c = 0; c < 2 * frame.widthWords; ++c) {
      const uint8_t v = assets::sheetPixel(frame.sheetOffset + uint32_t(assets::SHEET_WIDTH) * r + c);
      // Skipped zeros leave old screen pixels standing, so drawing again does not erase an earlier
      // picture.
      if (v != 0) screen[uint16_t(destination + SCREEN_WIDTH * r + c)] = v;
    }
  }
}

}  // namespace gfx
