/*
 * Plants known mistakes in copies of the built art sheet or text font and checks that the
 * validator reports those and nothing else, by picture, row, column and rule. The untouched data
 * must yield an empty list, which is why the broken cases can demand an exact number of reports.
 * Most cases change one pixel and come from a table that feeds a single parameterised test;
 * mistakes that need several pixels or the font have tests of their own. Each test changes its own
 * copy, so their order does not matter.
 */
#include "assets/art_validator.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "assets/art_sheet.h"
#include "platform/text_font.h"

namespace {

using assets::ART_SHEET;
using assets::ArtViolation;

std::string listed(const std::vector<ArtViolation>& found) {
  std::string s;
  for (const auto& v : found) s += "  " + assets::describe(v) + "\n";
  return s;
}

// A violation already present in the shipped data would also turn up in the tests below and upset
// their exact counts, so look at this test first when many fail together.
TEST(AssetsArtValidatorSheet, TheBuiltSheetAndFontKeepEveryRule) {
  const auto sheet = assets::validateArtSheet(ART_SHEET);
  EXPECT_TRUE(sheet.empty()) << listed(sheet);
  const auto font = assets::validateTextFont(vpc::TEXT_FONT);
  EXPECT_TRUE(font.empty()) << listed(font);
}

// One pixel of a named picture, given by its table entry and its place in it.
uint32_t at(const assets::SpriteFrame& frame, int row, int column) {
  // The result is a flat offset, so a column past the sheet's right edge carries on into the next
  // sheet row, as the wrapping jellyfish case needs.
  return frame.sheetOffset + uint32_t(assets::SHEET_WIDTH * row + column);
}

// The offset says where the byte is written in the sheet; picture, row and column say what the
// report must name. The two are given separately, so the validator's conversion from offset to
// position is tested as well.
struct BrokenPixel {
  const char* what;
  uint32_t offset;
  uint8_t value;
  const char* picture;
  int row;
  int column;
  const char* rule;  // a word the message must contain
};

// Failure messages and ctest's list name a case by what it breaks.
void PrintTo(const BrokenPixel& c, std::ostream* os) { *os << c.what; }

class AssetsArtValidatorBroken : public testing::TestWithParam<BrokenPixel> {};

// The value in each case has to break one rule only, since a second report fails the test even
// when the expected one is there.
TEST_P(AssetsArtValidatorBroken, NamesThePictureAndThePixel) {
  const BrokenPixel& c = GetParam();
  auto sheet = ART_SHEET;
  sheet[c.offset] = c.value;
  const auto found = assets::validateArtSheet(sheet);
  // Being an assertion, this stops the test before found[0] is read from an empty list.
  ASSERT_EQ(found.size(), 1u) << c.what << "\n" << listed(found);
  EXPECT_EQ(found[0].picture, c.picture);
  EXPECT_EQ(found[0].row, c.row);
  EXPECT_EQ(found[0].column, c.column);
  EXPECT_NE(found[0].rule.find(c.rule), std::string::npos) << assets::describe(found[0]);
}

// "goldfish head margin" -> "GoldfishHeadMargin", for the test's name.
std::string testName(std::string_view what) {
  std::string name;
  bool wordStart = true;
  for (const char c : what) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum) name += wordStart && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    // An apostrophe is dropped without starting a new word: "banner's wrapped columns" gives
    // "BannersWrappedColumns", not "BannerSWrappedColumns". GoogleTest needs names without spaces
    // or punctuation, and unique within the suite, so two cases must not differ in punctuation
    // alone.
    wordStart = !alnum && c != '\'';
  }
  return name;
}

constexpr uint32_t sheetAt(int row, int column) { return uint32_t(assets::SHEET_WIDTH * row + column); }

// Cases placed with sheetAt still expect a position counted from the picture's own corner. Sheet
// row 140 is banner row 9 because the banner starts at row 131, and sheet column 162 is column 2
// of the K cell, which starts at column 160.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetsArtValidatorBroken,
    testing::Values(
        // blank margins that let a moving sprite wipe its own trail
        BrokenPixel{"goldfish head margin", at(assets::GOLDFISH_FRAMES[0], 9, 1), 5, "goldfish entry 0", 9, 1, "blank"},
        BrokenPixel{"goldfish tail margin", at(assets::GOLDFISH_FRAMES[8], 12, 30), 6, "goldfish entry 8", 12, 30,
                    "blank"},
        BrokenPixel{"head-on goldfish", at(assets::GOLDFISH_FRAMES[4], 3, 29), 7, "goldfish entry 4", 3, 29,
                    "at least 3"},
        BrokenPixel{"jellyfish trailing side", at(assets::JELLYFISH_FRAMES[2], 17, 30), 27, "jellyfish entry 2", 17, 30,
                    "blank"},
        // entry 10's rows run on into the next sheet row: its column 3 lies at sheet column 1
        BrokenPixel{"wrapping jellyfish", at(assets::JELLYFISH_FRAMES[10], 6, 3), 17, "jellyfish entry 10", 6, 3,
                    "blank"},
        BrokenPixel{"crab first column", at(assets::CRAB_FRAMES[3], 4, 0), 3, "crab entry 3", 4, 0, "blank"},
        BrokenPixel{"clam last column", at(assets::CLAM_FRAMES[4], 2, 29), 16, "clam entry 4", 2, 29, "nine rows"},
        // stray values
        BrokenPixel{"ink in a sprite", at(assets::CRAB_FRAMES[1], 5, 12), 0x40, "crab entry 1", 5, 12, "0x40"},
        BrokenPixel{"bit 5 in the banner", sheetAt(140, 100), 0x25, "banner", 9, 100, "0x25"},
        BrokenPixel{"black outside the banner", at(assets::PLANT_FRAME, 12, 20), 14, "plant", 12, 20, "colour 14"},
        BrokenPixel{"colour in a letter cell", sheetAt(3, 16 * 10 + 2), 0x07, "letter K", 3, 2, "0x07"},
        BrokenPixel{"a mark outside every picture", sheetAt(32, 100), 9, "sheet outside every picture", 32, 100,
                    "unused"},
        // pixels where a picture must stay blank
        BrokenPixel{"banner's wrapped columns", sheetAt(134, 310), 9, "banner", 3, 310, "307..319"},
        BrokenPixel{"ink below row 14", sheetAt(16 + 15, 16 * 4 + 3), 0x40, "letter Y", 15, 3, "rows 0..14"},
        BrokenPixel{"ink in column 14", sheetAt(5, 16 * 15 + 14), 0x40, "letter P", 5, 14, "columns 0..13"},
        BrokenPixel{"the blank glyph", assets::BLANK_GLYPH + 320u * 7u + 9u, 0x40, "blank glyph", 7, 9, "empty"},
        BrokenPixel{"pebbles' top row", at(assets::PEBBLES_FRAME, 0, 20), 12, "pebbles", 0, 20, "rows 1..6"},
        BrokenPixel{"plant above row 5", at(assets::PLANT_FRAME, 3, 10), 22, "plant", 3, 10, "rows 5..20"},
        BrokenPixel{"seaweed's top row", at(assets::SEAWEED_FRAME, 0, 8), 22, "seaweed", 0, 8, "rows 1..15"}),
    [](const testing::TestParamInfo<BrokenPixel>& info) { return testName(info.param.what); });

TEST(AssetsArtValidatorSheet, ExactMarginsMayNotGrow) {
  // Entry 0 must start at column 2: clearing that column leaves three blank.
  auto sheet = ART_SHEET;
  for (int r = 0; r < 19; ++r) sheet[at(assets::GOLDFISH_FRAMES[0], r, 2)] = 0;
  const auto found = assets::validateArtSheet(sheet);
  ASSERT_EQ(found.size(), 1u) << listed(found);
  EXPECT_EQ(found[0].picture, "goldfish entry 0");
  // The whole column is at fault rather than one pixel, so the report carries row -1, and it comes
  // once for the picture, not once for each row cleared.
  EXPECT_EQ(found[0].row, -1);
  EXPECT_EQ(found[0].column, 2);
}

TEST(AssetsArtValidatorSheet, RepeatedPicturesMustMatchAndPicturesMustExist) {
  auto sheet = ART_SHEET;
  // Flipping a bit changes the pixel whatever it held, where a fixed value might equal the one
  // already there.
  sheet[at(assets::CRAB_FRAMES[2], 6, 15)] ^= 1;  // entry 2 must repeat entry 0
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) sheet[sheetAt(16 + r, 96 + 16 * 7 + c)] = 0;  // the glyph of "7"
  const auto found = assets::validateArtSheet(sheet);
  ASSERT_EQ(found.size(), 2u) << listed(found);
  // The list has the letter ahead of the crab although the crab was changed first: reports follow
  // the validator's order. A report on a whole picture has no position in its text.
  EXPECT_EQ(assets::describe(found[0]), "letter 7: is empty");
  EXPECT_EQ(found[1].picture, "crab entry 2");
  EXPECT_EQ(found[1].row, 6);
  EXPECT_EQ(found[1].column, 15);
}

TEST(AssetsArtValidatorFont, MissingGlyphsAndInkInTheSpace) {
  auto font = vpc::TEXT_FONT;
  for (int r = 0; r < 16; ++r) {
    font[size_t('g') * 16 + size_t(r)] = 0;
    font[size_t(0x13) * 16 + size_t(r)] = 0;
  }
  // A glyph is 16 bytes, one for each row, with the leftmost dot in bit 7. The byte changed is
  // 521, and 0x10 is bit 4, hence column 7 - 4 = 3.
  font[0x20 * 16 + 9] = 0x10;  // one dot in column 3 of row 9
  const auto found = assets::validateTextFont(font);
  ASSERT_EQ(found.size(), 3u) << listed(found);
  // Missing glyphs are expected before the ink in the space, and not in code order: 0x67 precedes
  // 0x13. Only the printable one has its character in the name.
  EXPECT_EQ(found[0].picture, "text glyph 0x67 'g'");
  EXPECT_EQ(found[1].picture, "text glyph 0x13");
  EXPECT_EQ(found[2].picture, "text glyph 0x20 (space)");
  EXPECT_EQ(found[2].row, 9);
  EXPECT_EQ(found[2].column, 3);
}

}  // namespace
