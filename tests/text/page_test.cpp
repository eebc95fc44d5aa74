// The fading pages: the page format, the cells they draw and the fade that
// the DAC shows frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "assets/art_sheet.h"
#include "assets/texts.h"
#include "platform/pc.h"
#include "platform/virtual_pc.h"
#include "text/text_page.h"

namespace {

using vpc::VirtualPc;

// Collects what walkPage() hands to its callback, in call order, so an index in the result is the
// glyph's place in the page.
std::vector<text::PageGlyph> walk(std::span<const uint8_t> page) {
  std::vector<text::PageGlyph> out;
  text::walkPage(page, [&out](const text::PageGlyph& g) { out.push_back(g); });
  return out;
}

using namespace std::literals;

TEST(TextPageFade, LevelsOfTheSineFade) {
  struct Case {
    uint8_t phase, level;
  };
  // The fade is symmetric about phase 64: 57 and 71 both give 62, 56 and 72 both give 61. The peak
  // of 62 stays within the 0 to 63 that a VGA DAC component holds.
  const Case cases[] = {{0, 0},   {1, 1},   {16, 24}, {32, 44}, {57, 62}, {64, 62},
                        {71, 62}, {56, 61}, {72, 61}, {96, 44}, {127, 1}, {128, 0}};
  for (const Case& c : cases) EXPECT_EQ(text::fadeLevel(c.phase), c.level) << int(c.phase);
  for (int p = 0; p <= 128; ++p) EXPECT_LE(text::fadeLevel(uint8_t(p)), 62);
}

TEST(TextPageWalk, OpeningPageLinesColoursAndPositions) {
  const std::vector<text::PageGlyph> glyphs = walk(assets::OPENING_PAGE);
  // Seven lines of twenty characters, blanks included.
  ASSERT_EQ(glyphs.size(), 140u);
  const std::array<int, 7> offsets = {0, 8, 0, 0, 8, 8, 8};
  for (size_t n = 0; n < glyphs.size(); ++n) {
    const int line = int(n / 20) + 1, i = int(n % 20);
    EXPECT_EQ(glyphs[n].colour, line);
    EXPECT_EQ(glyphs[n].position, 320 * (1 + 20 * line) + offsets[line - 1] + 16 * i) << n;
  }
  EXPECT_EQ(glyphs[8].character, 'H');
  EXPECT_EQ(walk(assets::CLOSING_PAGE).size(), 140u);
}

TEST(TextPageWalk, EdgesOfThePageFormat) {
  struct Case {
    std::string_view text;
    size_t length;  // of the span handed over; the bytes after it must not be read
    std::vector<text::PageGlyph> expected;
  };
  // The literals are split after a hex escape because a following A, B or C would be read as
  // another hex digit. The last one needs the sv suffix, since its offset bytes are zeros that
  // would otherwise end the string.
  const Case cases[] = {
      // Before the first "^": row 1, column 0, colour 0.
      {"AB^\x04"
       "C$",
       6,
       {{'A', 0, 320}, {'B', 0, 336}, {'C', 1, 320 + 6400 + 4}}},
      // "$" ends the page even with bytes after it.
      {"^\x10"
       "A$B",
       5,
       {{'A', 1, 6720 + 16}}},
      // No "$": the span's end ends the page.
      {"^\x08"
       "ABXYZ",
       4,
       {{'A', 1, 6728}, {'B', 1, 6744}}},
      // A "^" whose offset byte lies past the end.
      {"A^Z", 2, {{'A', 0, 320}}},
      // The offset is unsigned; the line start moves on with every "^".
      {"^\xFF"
       "Q^\x00^\x00"
       "R"sv,
       8,
       {{'Q', 1, 6720 + 255}, {'R', 3, 320 + 3 * 6400}}},
  };
  for (const Case& c : cases) {
    // The whole text is kept in memory while the walk gets only its first part, so reading too far
    // shows up as extra or different glyphs.
    const std::vector<uint8_t> all(c.text.begin(), c.text.end());
    const std::vector<text::PageGlyph> got = walk(std::span(all).first(c.length));
    ASSERT_EQ(got.size(), c.expected.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].character, c.expected[i].character) << c.text;
      EXPECT_EQ(got[i].colour, c.expected[i].colour) << c.text;
      EXPECT_EQ(got[i].position, c.expected[i].position) << c.text;
    }
  }
}

// The cell of a character as the page draws it: ink in the colour, else 0.
uint8_t cellPixel(uint16_t cell, int r, int x, uint8_t colour) {
  // Any non-zero sheet pixel counts as ink; its own value does not reach the screen. Both cell
  // rows and sheet rows are 320 bytes apart.
  return assets::sheetPixel(cell + 320u * r + uint32_t(x)) != 0 ? colour : 0;
}

// The members are initialised in this order: the machine exists before the scope refers to it, and
// both exist before pc::screen() is called.
struct TextPageDraw : ::testing::Test {
  VirtualPc pc;
  VirtualPc::Scope scope{pc};
  pc::SegmentWindow screen = pc::screen();
  void SetUp() override {
    pc::setVideoMode(0x13);
    // 0xEE is neither 0 nor a colour these tests draw with, so a pixel that was never written can
    // be told from a cell's background.
    std::fill(screen.begin(), screen.end(), uint8_t(0xEE));
  }
};

TEST_F(TextPageDraw, GlyphCellsLettersAndTheBlankForEverythingElse) {
  struct Case {
    uint8_t character;
    uint16_t cell;
  };
  // Cells are 16 pixels wide, twenty to a sheet row: "T" is cell 19, at 304, and "U" starts the
  // next row of cells at 320 * 16 = 5120. Lower-case letters, digits and the neighbours of "A" and
  // "Z" in the character code must all give the blank.
  const Case cases[] = {{'A', 0},
                        {'T', 304},
                        {'U', 5120},
                        {'Z', 5200},
                        {' ', assets::BLANK_GLYPH},
                        {'9', assets::BLANK_GLYPH},
                        {'.', assets::BLANK_GLYPH},
                        {'a', assets::BLANK_GLYPH},
                        {'@', assets::BLANK_GLYPH},
                        {'[', assets::BLANK_GLYPH},
                        {0xFF, assets::BLANK_GLYPH}};
  const uint16_t position = 320 * 50 + 100;
  for (const Case& c : cases) {
    std::fill(screen.begin(), screen.end(), uint8_t(0xEE));
    text::drawPageGlyph(c.character, 5, position);
    // Goes one pixel beyond the cell on each side, so that a glyph drawn too large or shifted is
    // noticed.
    for (int r = -1; r <= 16; ++r) {
      for (int x = -1; x <= 16; ++x) {
        const uint8_t v = screen[uint16_t(position + 320 * r + x)];
        const bool inside = r >= 0 && r < 16 && x >= 0 && x < 16;
        EXPECT_EQ(v, inside ? cellPixel(c.cell, r, x, 5) : 0xEE) << int(c.character) << " " << r << "," << x;
      }
    }
  }
  // The letters have ink.
  int ink = 0;
  // No refill is needed between letters: each drawing replaces all 256 pixels of the cell, so ink
  // of the previous letter cannot be counted. Each letter adds at most 1, hence the 26 below.
  for (uint8_t c = 'A'; c <= 'Z'; ++c) {
    text::drawPageGlyph(c, 5, position);
    ink += int(std::count(screen.begin() + position, screen.begin() + position + 320 * 16, uint8_t(5))) > 0;
  }
  EXPECT_EQ(ink, 26) << "letter cells without ink";
}

TEST_F(TextPageDraw, ACellAtOffsetEightSpillsIntoTheNextRowsLeftEdge) {
  // Line 2's 20th cell starts at x 312: its right half lands one row lower at x 0..7.
  const uint16_t position = 320 * 41 + 312;
  for (uint8_t c : {uint8_t(' '), uint8_t('W')}) {
    std::fill(screen.begin(), screen.end(), uint8_t(0xEE));
    text::drawPageGlyph(c, 2, position);
    // "W" is two cells after "U", so its cell starts at 5120 + 32.
    const uint16_t cell = c == ' ' ? assets::BLANK_GLYPH : uint16_t(5120 + 16 * 2);
    for (int r = 0; r < 16; ++r) {
      for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(screen[320 * (41 + r) + 312 + x], cellPixel(cell, r, x, 2));
        EXPECT_EQ(screen[320 * (42 + r) + x], cellPixel(cell, r, 8 + x, 2));
      }
      // The spill is eight pixels wide and ends before x 8.
      EXPECT_EQ(screen[320 * (42 + r) + 8], 0xEE);
    }
    // The left edge of the cell's first row stays untouched, since the spill begins one row lower,
    // at row 42.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(screen[320 * 41 + x], 0xEE);
  }
}

TEST_F(TextPageDraw, ThePageLeavesOnlyItsCellsOnACleanScreen) {
  // Colours 0 and 1 start out lit, so the check at the end for black can tell whether the page
  // cleared them.
  pc::writeDac(0, std::array<uint8_t, 48>{63, 63, 63, 1, 2, 3});
  text::showTextPage(assets::CLOSING_PAGE);
  // Zero everywhere outside the cells means the 0xEE fill must be gone from the whole 64 KiB
  // window, not just from the visible rows.
  std::vector<uint8_t> expected(0x10000, 0);
  const std::array<int, 7> offsets = {0, 0, 0, 0, 8, 8, 8};
  for (int line = 1; line <= 7; ++line) {
    for (int i = 0; i < 20; ++i) {
      const uint8_t c = assets::CLOSING_PAGE[22 * (line - 1) + 2 + i];
      // This mapping covers only spaces and capital letters. Any other character in the closing
      // page would need a case of its own here.
      const uint16_t cell = c == ' '   ? assets::BLANK_GLYPH
                            : c >= 'U' ? uint16_t(5120 + 16 * (c - 'U'))
                                       : uint16_t(16 * (c - 'A'));
      for (int r = 0; r < 16; ++r)
        for (int x = 0; x < 16; ++x)
          expected[uint16_t(320 * (1 + 20 * line + r) + offsets[line - 1] + 16 * i + x)] =
              cellPixel(cell, r, x, uint8_t(line));
    }
  }
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), screen.begin()));
  const auto& dac = pc.vga().dac().entries();
  EXPECT_TRUE(std::all_of(dac.begin(), dac.begin() + 48, [](uint8_t v) { return v == 0; }));
}

// The grey of colours 0..15 at the start of every frame.
struct DacSampler : vpc::FrameObserver {
  std::vector<std::array<uint8_t, 16>> levels;  // by frame number
  bool allGrey = true;
  vpc::Capture frameBegins(VirtualPc& pc, uint64_t n) override {
    const auto& e = pc.vga().dac().entries();
    // Growing the list to n + 1 makes the frame number the index. Frames before the first one
    // observed stay at zero.
    levels.resize(n + 1);
    for (int c = 0; c < 16; ++c) {
      // Only the first component is stored; allGrey records whether the other two ever differed
      // from it.
      levels[n][c] = e[3 * c];
      allGrey = allGrey && e[3 * c] == e[3 * c + 1] && e[3 * c] == e[3 * c + 2];
    }
    return vpc::Capture::none;
  }
  void frameScanned(const vpc::FrameImage&) override {}
};

struct TextPageFading : TextPageDraw {
  DacSampler sampler;
  void SetUp() override {
    TextPageDraw::SetUp();
    pc.setObserver(&sampler);
    // The phases are global, so an earlier test's state must not shift the first step.
    text::lineFadePhase = {};
  }
  // Runs the page; the levels written by fade step s (1..157) for colours 0..15.
  std::vector<std::array<uint8_t, 16>> fade(std::span<const uint8_t> page) {
    const uint64_t start = pc.vga().frameNumber();
    text::showTextPage(page);
    // The 317 frames are two for each of the 157 steps and three besides.
    EXPECT_EQ(pc.vga().frameNumber() - start, 317u);
    std::vector<std::array<uint8_t, 16>> steps(158);
    steps[0] = sampler.levels.at(start + 1);  // drawn, still black
    // Step 1 is read at start + 4 and step 157 at start + 316. The at() call throws if the
    // observer never saw that frame, rather than reading past the list.
    for (uint64_t s = 1; s <= 157; ++s) steps[s] = sampler.levels.at(start + 2 + 2 * s);
    return steps;
  }
};

int phaseBeforeStep(int line, int step) { return std::clamp(step - 1 - 5 * (line - 1), 0, 128); }

TEST_F(TextPageFading, LinesFadeUpAndDownOneAfterAnother) {
  pc::writeDac(0, std::array<uint8_t, 48>{9, 9, 9, 9, 9, 9});
  const auto steps = fade(assets::OPENING_PAGE);
  EXPECT_TRUE(sampler.allGrey);
  for (int s = 0; s <= 157; ++s) {
    EXPECT_EQ(steps[s][0], 0) << "step " << s;
    for (int c = 8; c < 16; ++c) EXPECT_EQ(steps[s][c], 0);
    for (int line = 1; line <= 7; ++line) {
      // Step 0 is the page drawn but not yet faded, so it must be black whatever the formula
      // gives.
      const uint8_t want = s == 0 ? 0 : text::fadeLevel(uint8_t(phaseBeforeStep(line, s)));
      ASSERT_EQ(steps[s][line], want) << "step " << s << " colour " << line;
    }
  }
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(steps[1][c], 0);
  EXPECT_EQ(steps[2][1], 1);
  EXPECT_EQ(steps[31][7], 0);
  EXPECT_EQ(steps[32][7], 1);
  for (int line = 1; line <= 7; ++line) {
    int first = 0, last = 0, fullFrom = 0, fullTo = 0;
    for (int s = 1; s <= 157; ++s) {
      if (steps[s][line] != 0) {
        if (first == 0) first = s;
        last = s;
      }
      if (steps[s][line] == 62) {
        if (fullFrom == 0) fullFrom = s;
        fullTo = s;
      }
    }
    EXPECT_EQ(first, 5 * line - 3);
    EXPECT_EQ(fullFrom, 5 * line + 53);
    EXPECT_EQ(fullTo, 5 * line + 67);
    EXPECT_EQ(last, std::min(5 * line + 123, 157));
  }
  EXPECT_EQ(steps[157][7], text::fadeLevel(126));
  // The end: colours 0..15 black, the phases back to 0 behind their guard.
  const auto& dac = pc.vga().dac().entries();
  EXPECT_TRUE(std::all_of(dac.begin(), dac.begin() + 48, [](uint8_t v) { return v == 0; }));
  EXPECT_EQ(text::lineFadePhase.guard, 6);
  for (uint8_t p : text::lineFadePhase.phase) EXPECT_EQ(p, 0);
}

// The phases are not reset between the two calls, so equal steps show that a page leaves them
// ready for the next one. The texts differ, so the fade must not depend on them either.
TEST_F(TextPageFading, ASecondCallFadesLikeTheFirst) {
  const auto first = fade(assets::OPENING_PAGE);
  const auto second = fade(assets::CLOSING_PAGE);
  EXPECT_EQ(first, second);
}

}  // namespace
