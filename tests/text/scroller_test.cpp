// The rising-letter panel: its timing, the cells it writes, its glyphs and
// how its ink lives in the back buffer.
#include "text/scroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "assets/art_sheet.h"
#include "assets/texts.h"
#include "gfx/blit.h"
#include "gfx/layers.h"

namespace {

using text::scroller;

constexpr uint8_t SCREEN_MARK = 0x55;
// Water, artwork colour 1 and bit 5: a drawn pixel keeps 0x81 and loses 0x20.
constexpr uint8_t BACK_MARK = 0xA1;

constexpr int bandTop(int line) { return 36 + 16 * line; }
constexpr uint16_t at(int row, int x) { return uint16_t(320 * row + x); }

// Frame numbers count calls of updateScroller from 1, as the aquarium's
// frames do.
struct TextScroller : ::testing::Test {
  std::vector<uint8_t> screenMemory = std::vector<uint8_t>(0x10000, SCREEN_MARK);
  std::vector<uint8_t> backMemory = std::vector<uint8_t>(0x10000, BACK_MARK);
  uint64_t frame = 0;

  void SetUp() override {
    gfx::bindSurfaces(screenMemory, backMemory);
    scroller = {};
  }
  void runTo(uint64_t last) {
    while (frame < last) {
      ++frame;
      text::updateScroller();
    }
  }
  void mark() {
    std::fill(screenMemory.begin(), screenMemory.end(), SCREEN_MARK);
    std::fill(backMemory.begin(), backMemory.end(), BACK_MARK);
  }
  bool written(int row, int x) const { return screenMemory[at(row, x)] != SCREEN_MARK; }
};

uint8_t textByte(int page, int line, int column) { return assets::SCROLL_TEXT[152 * page + 19 * line + column]; }

TEST(TextScrollerGlyphs, LettersTableAndTheFallbackToNine) {
  struct Case {
    uint8_t character;
    uint16_t offset;
  };
  const Case cases[] = {
      {'A', 0},
      {'B', 16},
      {'T', 304},
      {'U', 5120},
      {'Z', 5200},
      {' ', 0x8CFA},
      {'.', 5376},
      {'!', 5392},
      {'-', 5408},
      {'+', 5424},
      {'0', 5216},
      {'5', 5296},
      {'9', 5360},
      // Unknown characters, the shift bytes among them, take the "9".
      {0, 5360},
      {8, 5360},
      {'a', 5360},
      {'@', 5360},
      {'[', 5360},
      {'?', 5360},
      {0xFF, 5360},
  };
  for (const Case& c : cases) EXPECT_EQ(text::scrollGlyphOffset(c.character), c.offset) << int(c.character);
}

TEST(TextScrollerGlyphs, EveryCharacterOfTheTextHasItsOwnGlyph) {
  for (int page = 0; page < 9; ++page) {
    for (int line = 0; line < 8; ++line) {
      for (int column = 1; column <= 18; ++column) {
        const uint8_t c = textByte(page, line, column);
        const bool letter = c >= 'A' && c <= 'Z';
        const bool listed = std::any_of(text::SCROLL_GLYPH_TABLE.begin(), text::SCROLL_GLYPH_TABLE.end(),
                                        [c](const text::ScrollGlyph& g) { return g.character == c; });
        EXPECT_TRUE(letter || listed) << "page " << page << " line " << line << " column " << column;
      }
    }
  }
}

TEST_F(TextScroller, ColumnZeroRisesForSixteenFramesAndTheFirstLoadIsInFrame16) {
  for (uint64_t j = 1; j <= 16; ++j) {
    runTo(j);
    for (int line = 0; line < 8; ++line) {
      // The blank's top j rows end on the band's bottom row; nothing else is drawn.
      for (int row = bandTop(line); row < bandTop(line) + 16; ++row) {
        const bool drawn = row >= bandTop(line) + 16 - int(j);
        for (int x : {0, 15}) EXPECT_EQ(written(row, x), drawn) << "frame " << j << " row " << row << " x " << x;
        EXPECT_FALSE(written(row, 16));
      }
    }
    EXPECT_FALSE(written(35, 0));
    EXPECT_FALSE(written(164, 0));
    const text::ScrollLine& l = scroller.lines[3];
    if (j < 16) {
      EXPECT_EQ(scroller.charactersLoaded, 0u);
      EXPECT_EQ(l.cellOffset, 3 * 5120);
      EXPECT_EQ(l.rowsShown, j + 1);
    }
  }
  EXPECT_EQ(scroller.charactersLoaded, 8u);
  for (int line = 0; line < 8; ++line) {
    const text::ScrollLine& l = scroller.lines[line];
    EXPECT_EQ(l.cellOffset, 5120 * line + 16);
    EXPECT_EQ(l.textIndex, 19 * line + 1);
    EXPECT_EQ(l.rowsShown, 1);
    EXPECT_EQ(l.rise, 5120);
    EXPECT_EQ(l.glyphOffset, text::scrollGlyphOffset(textByte(0, line, 1)));
  }
  // Frame 17 draws column 1's top row on each band's bottom row.
  runTo(17);
  for (int line = 0; line < 8; ++line) {
    EXPECT_TRUE(written(bandTop(line) + 15, 16));
    EXPECT_TRUE(written(bandTop(line) + 15, 31));
    EXPECT_FALSE(written(bandTop(line) + 14, 16));
    EXPECT_FALSE(written(bandTop(line) + 15, 32));
  }
}

TEST_F(TextScroller, FirstPageChangeInFrame304AndThePauseUntilFrame515) {
  runTo(303);
  EXPECT_EQ(scroller.charactersLoaded, 144u);
  EXPECT_EQ(scroller.pageNumber, 0u);
  runTo(304);
  EXPECT_EQ(scroller.charactersLoaded, 0u);
  EXPECT_EQ(scroller.pageNumber, 1u);
  EXPECT_EQ(scroller.pauseFrames, 210u);
  for (int line = 0; line < 8; ++line) {
    const text::ScrollLine& l = scroller.lines[line];
    EXPECT_EQ(l.cellOffset, 5120 * line);
    EXPECT_EQ(l.textIndex, 19 * line);
    EXPECT_EQ(l.pageBase, 152);
    EXPECT_EQ(l.glyphOffset, assets::BLANK_GLYPH);
    EXPECT_EQ(l.rowsShown, 1);
    EXPECT_EQ(l.rise, 5120);
    EXPECT_EQ(l.xShift, textByte(1, line, 0));
  }
  EXPECT_EQ(scroller.lines[1].xShift, 8);

  mark();
  runTo(514);
  EXPECT_TRUE(std::all_of(screenMemory.begin(), screenMemory.end(), [](uint8_t v) { return v == SCREEN_MARK; }));
  EXPECT_TRUE(std::all_of(backMemory.begin(), backMemory.end(), [](uint8_t v) { return v == BACK_MARK; }));
  runTo(515);
  EXPECT_TRUE(written(bandTop(0) + 15, 0));
  EXPECT_FALSE(written(bandTop(1) + 15, 7));  // line 1 now stands 8 pixels right
  EXPECT_TRUE(written(bandTop(1) + 15, 8));
  EXPECT_TRUE(written(bandTop(1) + 15, 23));
}

TEST_F(TextScroller, PagesChangeEvery514FramesAndPageZeroFollowsPageEight) {
  std::vector<uint64_t> changes;
  std::vector<uint16_t> pages;
  uint16_t previousPause = 0;
  while (frame < 9 * 514 + 400) {
    runTo(frame + 1);
    if (scroller.pauseFrames == 210 && previousPause != 210) {
      changes.push_back(frame);
      pages.push_back(scroller.pageNumber);
      // After page 8 come page 0's base and its own shift bytes, all 0.
      for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(scroller.lines[k].pageBase, 152 * scroller.pageNumber);
        EXPECT_EQ(scroller.lines[k].xShift, textByte(scroller.pageNumber, k, 0));
      }
    }
    previousPause = scroller.pauseFrames;
  }
  ASSERT_EQ(changes.size(), 10u);
  for (size_t n = 0; n < changes.size(); ++n) {
    EXPECT_EQ(changes[n], 304 + 514 * n);
    EXPECT_EQ(pages[n], (n + 1) % 9);
  }
}

// Over every page, and back to page 0: each line writes exactly the band's
// x from its shift to shift + 303, so a line that moves leaves the other
// eight columns of its old cells alone; and at the end of the page every
// cell holds its character's glyph over the old background.
TEST_F(TextScroller, EachPageWritesItsCellsAndNothingElse) {
  for (int cycle = 0; cycle < 10; ++cycle) {
    const int page = cycle % 9;
    mark();
    runTo(514 * uint64_t(cycle) + 304);
    for (int row = 30; row < 170; ++row) {
      const int line = (row - 36) / 16;
      const bool inBand = row >= 36 && row < 164;
      // The first showing of page 0 takes the initial shifts, all 0.
      const int shift = !inBand || cycle == 0 ? 0 : textByte(page, line, 0);
      for (int x = 0; x < 320; ++x) {
        const bool drawn = inBand && x >= shift && x < shift + 304;
        ASSERT_EQ(written(row, x), drawn) << "page " << page << " row " << row << " x " << x;
        if (!drawn) continue;
        const int column = (x - shift) / 16;
        const uint8_t c = column == 0 ? ' ' : textByte(page, line, column);
        const uint8_t glyph = assets::sheetPixel(text::scrollGlyphOffset(c) + 320u * uint32_t(row - bandTop(line)) +
                                                 uint32_t((x - shift) % 16));
        const uint8_t expected = uint8_t((BACK_MARK & gfx::TEXT_CLEAR_MASK) | glyph);
        ASSERT_EQ(backMemory[at(row, x)], expected) << "page " << page << " row " << row << " x " << x;
        ASSERT_EQ(screenMemory[at(row, x)], expected);
      }
    }
    // The change in the page's last frame takes the next page's shifts.
    for (int line = 0; line < 8; ++line) EXPECT_EQ(scroller.lines[line].xShift, textByte((page + 1) % 9, line, 0));
    runTo(514 * uint64_t(cycle + 1));
  }
}

TEST_F(TextScroller, InkStaysInTheBackBufferUnderASprite) {
  std::fill(backMemory.begin(), backMemory.end(), uint8_t(0));
  std::fill(screenMemory.begin(), screenMemory.end(), uint8_t(0));
  runTo(304);  // page 0 stands
  const std::vector<uint8_t> background = backMemory;
  // "THE REAL" on line 2, under a goldfish.
  const uint16_t destination = at(bandTop(2) - 2, 100);
  const assets::SpriteFrame& fish = assets::GOLDFISH_FRAMES[0];
  int inkUnderFish = 0, fishPixels = 0;
  for (int r = 0; r < fish.height; ++r) {
    for (int x = 0; x < 2 * fish.widthWords; ++x) {
      inkUnderFish += (background[uint16_t(destination + 320 * r + x)] & gfx::TEXT_BIT) != 0;
      fishPixels += assets::sheetPixel(fish.sheetOffset + 320u * r + x) != 0;
    }
  }
  ASSERT_GT(inkUnderFish, 0) << "the letter cells hold no ink";
  ASSERT_GT(fishPixels, 0) << "the goldfish picture is empty";

  gfx::blitOverBackground(fish, destination);
  EXPECT_EQ(backMemory, background);
  for (int r = 0; r < fish.height; ++r) {
    for (int x = 0; x < 2 * fish.widthWords; ++x) {
      const uint16_t o = uint16_t(destination + 320 * r + x);
      EXPECT_EQ(screenMemory[o], assets::sheetPixel(fish.sheetOffset + 320u * r + x) | background[o]);
    }
  }
  // Where the fish has gone, a blank rectangle shows the letters again.
  gfx::blitOverBackground({assets::BLANK_GLYPH, 8, 16}, destination);
  gfx::blitOverBackground({assets::BLANK_GLYPH, 8, 16}, uint16_t(destination + 16));
  gfx::blitOverBackground({assets::BLANK_GLYPH, 8, 3}, uint16_t(destination + 320 * 16));
  gfx::blitOverBackground({assets::BLANK_GLYPH, 8, 3}, uint16_t(destination + 320 * 16 + 16));
  for (int r = 0; r < fish.height; ++r)
    for (int x = 0; x < 2 * fish.widthWords; ++x) {
      const uint16_t o = uint16_t(destination + 320 * r + x);
      EXPECT_EQ(screenMemory[o], background[o]);
    }
}

TEST_F(TextScroller, ARisingRowReplacesWhatTheScreenShowedWithTheBackground) {
  runTo(20);  // column 1 has risen four rows
  const uint16_t o = at(bandTop(4) + 11, 20);
  screenMemory[o] = 0x0F;  // a sprite's pixel from the last frame
  backMemory[o] = 0xE3;    // water, ink, bit 5 and colour 3
  runTo(21);
  const uint8_t glyph = assets::sheetPixel(scroller.lines[4].glyphOffset + 320u * 0 + 4);
  EXPECT_EQ(backMemory[o], uint8_t(0x83 | glyph));
  EXPECT_EQ(screenMemory[o], backMemory[o]);
}

// Wherever a line's cell lies, its rows are drawn as the rule states them,
// pixel by pixel: also across the end of the 64 KiB window, and with a glyph
// whose rows run past the end of the sheet.
TEST_F(TextScroller, EveryLineDrawsItsRowsAsStatedWhereverItLies) {
  struct Case {
    uint16_t position, glyphOffset, rowsShown;
  };
  const Case cases[] = {
      {at(100, 40), uint16_t(assets::letterCell('K')), 9},
      {at(60, 311), assets::BLANK_GLYPH, 16},                            // runs on into the next row
      {uint16_t(0x10000 - 320 * 15 - 16), 5216, 16},                     // the last row ends at the window's end
      {uint16_t(0x10000 - 320 * 3 - 5), 5424, 7},                        // rows wrap to the window's start
      {at(80, 0), uint16_t(assets::ART_SHEET_BYTES - 320 * 4 - 6), 12},  // rows run past the sheet's end
  };
  std::mt19937 random(5);
  for (const Case& c : cases) {
    scroller = {};
    text::ScrollLine& moved = scroller.lines[3];
    moved.rise = 320 * 9;
    moved.xShift = 8;
    moved.cellOffset = uint16_t(c.position - text::SCROLL_ORIGIN - moved.rise - moved.xShift);
    moved.glyphOffset = c.glyphOffset;
    moved.rowsShown = c.rowsShown;
    for (auto& v : screenMemory) v = uint8_t(random());
    for (auto& v : backMemory) v = uint8_t(random());
    std::vector<uint8_t> screen = screenMemory, back = backMemory;
    for (const text::ScrollLine& l : scroller.lines) {
      const uint16_t p = uint16_t(text::SCROLL_ORIGIN + l.cellOffset + l.rise + l.xShift);
      for (uint32_t r = 0; r < l.rowsShown; ++r)
        for (uint32_t x = 0; x < 16; ++x) {
          const uint16_t o = uint16_t(p + 320 * r + x);
          back[o] = screen[o] = uint8_t((back[o] & 0x9F) | assets::sheetPixel(l.glyphOffset + 320 * r + x));
        }
    }
    text::updateScroller();
    EXPECT_TRUE(screenMemory == screen) << "at " << c.position;
    EXPECT_TRUE(backMemory == back) << "at " << c.position;
  }
}

}  // namespace
