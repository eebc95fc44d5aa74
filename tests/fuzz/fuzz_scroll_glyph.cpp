// The scroller's glyph lookup with every byte a text could hold: each one
// names a whole 16x16 cell inside the art sheet.
//
// Build and run as tests/fuzz/fuzz_text_page.cpp says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "assets/art_sheet.h"
#include "text/scroller.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = data[i];
    const uint16_t cell = text::scrollGlyphOffset(c);
    // The cell's last pixel is still a sheet pixel, in the cell's own
    // columns: no row of it runs on into the next sheet row.
    require(uint32_t(cell) + uint32_t(assets::FONT_CELL_SIZE - 1) * assets::SHEET_WIDTH + assets::FONT_CELL_SIZE - 1 <
            uint32_t(assets::ART_SHEET_BYTES));
    require(cell % assets::SHEET_WIDTH + assets::FONT_CELL_SIZE <= uint32_t(assets::SHEET_WIDTH));
    if (c >= 'A' && c <= 'Z') require(cell < 2 * assets::FONT_SECOND_ROW);
    require(text::scrollGlyphOffset(c) == cell);
  }
  return 0;
}
