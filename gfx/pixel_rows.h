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

// out[at + i] = picture[at + i] | background[at + i] for i < PIXEL_CHUNK.
inline void orChunk(uint8_t* out, const uint8_t* picture, const uint8_t* background, size_t at) {
  PixelChunk v = loadChunk(picture + at);
  const PixelChunk b = loadChunk(background + at);
  for (size_t i = 0; i < PIXEL_CHUNK; ++i) v[i] |= b[i];
  storeChunk(out + at, v);
}

// out[i] = picture[i] | background[i] for i < width. The last chunk ends at
// the row's end and may overlap the one before: ORing again gives the same
// bytes, even where out is the background.
inline void orRow(uint8_t* out, const uint8_t* picture, const uint8_t* background, size_t width) {
  if (width < PIXEL_CHUNK) {
    for (size_t i = 0; i < width; ++i) out[i] = uint8_t(picture[i] | background[i]);
    return;
  }
  orChunk(out, picture, background, 0);
  for (size_t at = PIXEL_CHUNK; at + PIXEL_CHUNK < width; at += PIXEL_CHUNK) orChunk(out, picture, background, at);
  orChunk(out, picture, background, width - PIXEL_CHUNK);
}

// orRow for `rows` rows, SCREEN_WIDTH apart in out and background and
// SHEET_WIDTH apart in picture. Rows of 17 to 32 pixels, as every sprite of
// the aquarium has, are two chunks each, the second ending at the row's end,
// with no test of the width in the rows.
inline void orRows(uint8_t* out, const uint8_t* picture, const uint8_t* background, size_t width, size_t rows) {
  if (width > PIXEL_CHUNK && width <= 2 * PIXEL_CHUNK) {
    const size_t second = width - PIXEL_CHUNK;
    for (size_t o = 0, p = 0; o < rows * SCREEN_WIDTH; o += SCREEN_WIDTH, p += assets::SHEET_WIDTH) {
      orChunk(out + o, picture + p, background + o, 0);
      orChunk(out + o, picture + p, background + o, second);
    }
    return;
  }
  for (size_t r = 0; r < rows; ++r)
    orRow(out + r * SCREEN_WIDTH, picture + r * assets::SHEET_WIDTH, background + r * SCREEN_WIDTH, width);
}

}  // namespace gfx
