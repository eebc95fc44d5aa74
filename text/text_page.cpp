/*
 * Shows a text page by palette changes: glyphs are drawn once while the DAC entries are black,
 * then each step rewrites one grey per fade line. The phases in lineFadePhase persist between
 * steps, each line waiting on the one before.
 */
#include "text/text_page.h"

#include <algorithm>

#include "assets/art_sheet.h"
#include "platform/pc.h"

namespace text {
namespace {

uint16_t pageGlyphCell(uint8_t character) {
  return assets::isCapitalLetter(character) ? assets::letterCell(character) : assets::BLANK_GLYPH;
}

// Writes each line's present level, then moves the phase of every line
// whose predecessor has reached the guard phase on by one.
void fadeStep() {
  std::array<uint8_t, 3 * PAGE_FADE_LINES> levels{};
  LineFadePhases& f = lineFadePhase;
  uint8_t previous = f.guard;
  for (size_t i = 0; i < PAGE_FADE_LINES; ++i) {
    const uint8_t level = fadeLevel(f.phase[i]);
    std::fill_n(levels.begin() + 3 * i, 3, level);
    // A line that reaches the guard phase here releases the next one in the same step.
    if (previous >= FADE_GUARD_PHASE && f.phase[i] < FADE_END_PHASE) ++f.phase[i];
    previous = f.phase[i];
  }
  pc::writeDac(1, levels);
}

}  // namespace

void drawPageGlyph(uint8_t character, uint8_t colour, uint16_t position) {
  const pc::SegmentWindow screen = pc::screen();
  const uint32_t cell = pageGlyphCell(character);
  for (uint16_t r = 0; r < assets::FONT_CELL_SIZE; ++r) {
    for (uint16_t x = 0; x < assets::FONT_CELL_SIZE; ++x) {
      const uint16_t at = uint16_t(position + 320 * r + x);
      screen[at] = assets::sheetPixel(cell + 320u * r + x) != 0 ? colour : 0;
    }
  }
}

void showTextPage(std::span<const uint8_t> page) {
  const pc::SegmentWindow screen = pc::screen();
  std::fill(screen.begin(), screen.end(), uint8_t(0));
  constexpr std::array<uint8_t, 48> black{};
  // 48 bytes cover entries 0 to 15, so glyphs in those colours stay hidden until the fade.
  pc::writeDac(0, black);
  pc::waitVerticalRetrace();
  walkPage(page, [](const PageGlyph& g) { drawPageGlyph(g.character, g.colour, g.position); });
  do {
    pc::waitVerticalRetrace();
    pc::waitVerticalRetrace();
    fadeStep();
  } while (lineFadePhase.phase[PAGE_FADE_LINES - 1] < FADE_END_PHASE);
  // fadeStep writes a level before advancing its phase, so the last line's end level was not sent.
  constexpr std::array<uint8_t, 3> lastLineBlack{};
  pc::writeDac(PAGE_FADE_LINES, lastLineBlack);
  // The next page's fade starts from these phases.
  lineFadePhase.phase.fill(0);
}

}  // namespace text
