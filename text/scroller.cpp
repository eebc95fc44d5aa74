#include "text/scroller.h"

#include "assets/texts.h"
#include "gfx/layers.h"
#include "gfx/pixel_rows.h"

namespace text {
namespace {

// The text byte at an index. The last load of a page reads one byte past
// the line, which for the very last line lies past the text: it never
// shows, as the page change replaces it at once.
uint8_t scrollTextByte(uint16_t index) { return index < assets::SCROLL_TEXT.size() ? assets::SCROLL_TEXT[index] : ' '; }

// The glyph's top rowsShown rows at P, each across the cell's 16 pixels:
// ink replaces the old ink, water and artwork colour stay.
void drawRisingGlyph(const ScrollLine& line) {
  const uint16_t position = uint16_t(SCROLL_ORIGIN + line.cellOffset + line.rise + line.xShift);
  constexpr uint32_t width = assets::FONT_CELL_SIZE;
  static_assert(width == gfx::PIXEL_CHUNK);
  if (gfx::rowsInsideSheet(line.glyphOffset, width, line.rowsShown) &&
      gfx::rowsInsideWindow(position, width, line.rowsShown)) {
    // Every glyph of the panel: a row of the cell is one chunk.
    const uint8_t* glyph = assets::ART_SHEET.data() + line.glyphOffset;
    uint8_t* back = gfx::backBuffer.base + position;
    uint8_t* out = gfx::screen.base + position;
    for (uint16_t r = 0; r < line.rowsShown; ++r) {
      gfx::PixelChunk v = gfx::loadChunk(back);
      const gfx::PixelChunk ink = gfx::loadChunk(glyph);
      for (size_t x = 0; x < width; ++x) v[x] = uint8_t((v[x] & gfx::TEXT_CLEAR_MASK) | ink[x]);
      gfx::storeChunk(back, v);
      gfx::storeChunk(out, v);
      glyph += assets::SHEET_WIDTH;
      back += gfx::SCREEN_WIDTH;
      out += gfx::SCREEN_WIDTH;
    }
    return;
  }
  for (uint16_t r = 0; r < line.rowsShown; ++r) {
    const uint16_t row = uint16_t(position + 320 * r);
    const uint32_t glyphRow = uint32_t(line.glyphOffset) + 320u * r;
    for (uint16_t x = 0; x < assets::FONT_CELL_SIZE; ++x) {
      const uint16_t at = uint16_t(row + x);
      const uint8_t v = uint8_t((gfx::backBuffer[at] & gfx::TEXT_CLEAR_MASK) | assets::sheetPixel(glyphRow + x));
      gfx::backBuffer[at] = v;
      gfx::screen[at] = v;
    }
  }
}

}  // namespace

uint16_t scrollGlyphOffset(uint8_t character) {
  if (assets::isCapitalLetter(character)) return assets::letterCell(character);
  for (const ScrollGlyph& g : SCROLL_GLYPH_TABLE)
    if (g.character == character) return g.sheetOffset;
  return SCROLL_GLYPH_TABLE.back().sheetOffset;
}

void updateScroller() {
  Scroller& s = scroller;
  if (s.pauseFrames != 0) {
    --s.pauseFrames;
    return;
  }
  for (ScrollLine& line : s.lines) {
    drawRisingGlyph(line);
    ++line.rowsShown;
    line.rise = uint16_t(line.rise - 320);
    if (line.rise == 0) {
      line.rowsShown = 1;
      line.rise = SCROLL_BAND_BYTES;
      line.cellOffset = uint16_t(line.cellOffset + 16);
      line.glyphOffset = scrollGlyphOffset(scrollTextByte(uint16_t(line.pageBase + line.textIndex + 1)));
      ++line.textIndex;
      ++s.charactersLoaded;
    }
  }
  if (s.charactersLoaded == SCROLL_PAGE_CHARACTERS) {
    s.charactersLoaded = 0;
    startScrollPage();
  }
}

void startScrollPage() {
  Scroller& s = scroller;
  s.pauseFrames = SCROLL_PAUSE_FRAMES;
  uint16_t base = uint16_t(s.lines[0].pageBase + SCROLL_PAGE_CHARACTERS);
  if (++s.pageNumber == assets::SCROLL_PAGES) {
    s.pageNumber = 0;
    base = 0;
  }
  for (ScrollLine& line : s.lines) {
    line.textIndex = uint16_t(line.textIndex - SCROLL_COLUMNS);
    line.cellOffset = uint16_t(line.cellOffset - 16 * SCROLL_COLUMNS);
    line.xShift = scrollTextByte(uint16_t(base + line.textIndex)) & 15;
    line.pageBase = base;
    line.glyphOffset = assets::BLANK_GLYPH;
  }
}

}  // namespace text
