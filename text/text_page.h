// The pages of large capitals before and after the aquarium, faded in and
// out line by line on the DAC alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "assets/sine_table.h"

namespace text {

inline constexpr uint8_t PAGE_NEW_LINE = '^';  // followed by the line's offset byte
inline constexpr uint8_t PAGE_END = '$';
inline constexpr uint16_t PAGE_FIRST_LINE_START = 320;  // row 1, column 0
inline constexpr uint16_t PAGE_LINE_STEP = 6400;        // 20 rows
inline constexpr uint8_t PAGE_FADE_LINES = 7;
inline constexpr uint8_t FADE_GUARD_PHASE = 6;  // a line starts once the line above has this phase
inline constexpr uint8_t FADE_END_PHASE = 128;

// Phase of each line's fade, 0..128, entry i for line i + 1 (colour i + 1),
// behind a guard that stands for the line above the first.
struct LineFadePhases {
  uint8_t guard = FADE_GUARD_PHASE;
  std::array<uint8_t, PAGE_FADE_LINES> phase{};
};

inline LineFadePhases lineFadePhase;

// Grey level 0..62 of a phase 0..128: 63 sin(2 pi p / 256) rounded down.
constexpr uint8_t fadeLevel(uint8_t phase) { return uint8_t(assets::hi16(126, assets::SINE_TABLE[phase])); }

// One character cell of a page: where it is drawn and in which colour.
struct PageGlyph {
  uint8_t character;
  uint8_t colour;
  uint16_t position;  // screen offset of the cell's top-left pixel
};

// Walks a page text: "^" and an offset byte start a line 20 rows further
// down in the next colour, "$" ends the page, any other byte is a character
// 16 pixels right of the previous one. The walk also ends with the text.
template <typename Visit>
void walkPage(std::span<const uint8_t> page, Visit&& visit) {
  uint16_t lineStart = PAGE_FIRST_LINE_START;
  uint16_t position = PAGE_FIRST_LINE_START;
  uint8_t colour = 0;
  for (size_t i = 0; i < page.size() && page[i] != PAGE_END; ++i) {
    if (page[i] == PAGE_NEW_LINE) {
      if (++i == page.size()) return;
      lineStart = uint16_t(lineStart + PAGE_LINE_STEP);
      position = uint16_t(lineStart + page[i]);
      ++colour;
    } else {
      visit(PageGlyph{page[i], colour, position});
      position = uint16_t(position + 16);
    }
  }
}

// Draws a character's whole 16x16 cell: ink in the colour, the rest 0. The
// space and "A".."Z" have cells; any other character is drawn blank.
void drawPageGlyph(uint8_t character, uint8_t colour, uint16_t position);

// Clears the screen, draws the page in black and fades its lines up and
// down one after another; returns with colours 0..15 black.
void showTextPage(std::span<const uint8_t> page);

}  // namespace text
