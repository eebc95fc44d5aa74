// The aquarium's panel of eight text lines whose letters rise into place.
#pragma once

#include <array>
#include <cstdint>

#include "assets/art_sheet.h"

namespace text {

// Screen offset of line 0's cell origin: row 35, column 0. A glyph at rest
// lies one row below its cell origin, so the panel fills rows 36..163.
inline constexpr uint16_t SCROLL_ORIGIN = 11200;

inline constexpr uint16_t SCROLL_LINE_COUNT = 8;
inline constexpr uint16_t SCROLL_COLUMNS = 19;       // the blank column 0, then 18 characters
inline constexpr uint16_t SCROLL_BAND_BYTES = 5120;  // 16 rows of 320: a line, and a glyph's full rise
inline constexpr uint16_t SCROLL_PAGE_CHARACTERS = SCROLL_LINE_COUNT * SCROLL_COLUMNS;  // 152
inline constexpr uint16_t SCROLL_PAUSE_FRAMES = 210;

// One text line of the panel.
struct ScrollLine {
  uint16_t rowsShown = 1;   // glyph rows drawn this frame, 1..16
  uint16_t rise = 5120;     // from the cell origin down to the row of the glyph's top
  uint16_t cellOffset = 0;  // 5120 * line + 16 * column, from SCROLL_ORIGIN
  uint16_t glyphOffset = assets::BLANK_GLYPH;
  uint16_t textIndex = 0;  // within the page: 19 * line + column of the byte loaded last
  uint16_t pageBase = 0;   // 152 * page
  uint16_t xShift = 0;     // 0 or 8 pixels, for the whole page
};

struct Scroller {
  std::array<ScrollLine, SCROLL_LINE_COUNT> lines = [] {
    std::array<ScrollLine, SCROLL_LINE_COUNT> initial{};
    for (uint16_t k = 0; k < SCROLL_LINE_COUNT; ++k) {
      initial[k].cellOffset = uint16_t(SCROLL_BAND_BYTES * k);
      initial[k].textIndex = uint16_t(SCROLL_COLUMNS * k);
    }
    return initial;
  }();
  uint16_t charactersLoaded = 0;  // by all eight lines on the current page
  uint16_t pauseFrames = 0;       // left of the pause after a finished page
  uint16_t pageNumber = 0;        // the page being written, 0..8
};

inline Scroller scroller;

// Glyphs of the characters that are not capital letters. A character that
// is in neither gets the last entry's glyph.
struct ScrollGlyph {
  uint8_t character;
  uint16_t sheetOffset;
};

inline constexpr std::array<ScrollGlyph, 15> SCROLL_GLYPH_TABLE = [] {
  std::array<ScrollGlyph, 15> t{};
  t[0] = {' ', assets::BLANK_GLYPH};
  t[1] = {'.', assets::sheetAt(16, 256)};
  t[2] = {'!', assets::sheetAt(16, 272)};
  t[3] = {'-', assets::sheetAt(16, 288)};
  t[4] = {'+', assets::sheetAt(16, 304)};
  for (int digit = 0; digit < 10; ++digit) t[5 + digit] = {uint8_t('0' + digit), assets::sheetAt(16, 96 + 16 * digit)};
  return t;
}();
static_assert(SCROLL_GLYPH_TABLE[1].sheetOffset == 5376 && SCROLL_GLYPH_TABLE[5].sheetOffset == 5216);

// Sheet offset of a character's glyph.
uint16_t scrollGlyphOffset(uint8_t character);

// Once per frame: counts down the pause, or draws every line's glyph one
// row further risen (in the back buffer and on the screen) and loads the
// next characters when they have risen fully.
void updateScroller();

// Moves every line back to its column 0 on the next page and starts the pause.
void startScrollPage();

}  // namespace text
