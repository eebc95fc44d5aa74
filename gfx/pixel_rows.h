// Straight runs of pixels, sixteen at a time, for the rectangles that lie
// wholly inside the sheet and do not wrap at the end of the 64 KiB window.
// Every pixel gets the value its own bytes give it, whatever the grouping.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "assets/art_sheet.h"
#include "gfx/layers.h"

namespace gfx {

inline constexpr size_t PIXEL_CHUNK = 16;

using PixelChunk = std::array<uint8_t, PIXEL_CHUNK>;

inline PixelChunk loadChunk(const uint8_t* p) {
  PixelChunk c;
  std::memcpy(c.data(), p, c.size());
  return c;
}

inline void storeChunk(uint8_t* p, const PixelChunk& c) { std::memcpy(p, c.data(), c.size()); }

// True when rows of `width` bytes, `rows` of them 320 apart from `offset`,
// all end before the window does: no 16-bit offset in them wraps.
constexpr bool rowsInsideWindow(uint16_t offset, uint32_t width, uint32_t rows) {
  return rows == 0 || offset + uint32_t(SCREEN_WIDTH) * (rows - 1) + width <= 0x10000u;
}

// The same for the sheet, whose readers wrap at its end.
constexpr bool rowsInsideSheet(uint32_t offset, uint32_t width, uint32_t rows) {
  return rows == 0 || offset + uint32_t(assets::SHEET_WIDTH) * (rows - 1) + width <= uint32_t(assets::ART_SHEET_BYTES);
}

// out[i] = picture[i] | background[i] for i < width. The last chunk ends at
// the row's end and may overlap the one before: ORing again gives the same
// bytes, even where out is the background.
inline void orRow(uint8_t* out, const uint8_t* picture, const uint8_t* background, size_t width) {
  const auto chunk = [&](size_t at) {
    PixelChunk v = loadChunk(picture + at);
    const PixelChunk b = loadChunk(background + at);
    for (size_t i = 0; i < PIXEL_CHUNK; ++i) v[i] |= b[i];
    storeChunk(out + at, v);
  };
  if (width < PIXEL_CHUNK) {
    for (size_t i = 0; i < width; ++i) out[i] = uint8_t(picture[i] | background[i]);
    return;
  }
  chunk(0);
  for (size_t at = PIXEL_CHUNK; at + PIXEL_CHUNK < width; at += PIXEL_CHUNK) chunk(at);
  chunk(width - PIXEL_CHUNK);
}

}  // namespace gfx
