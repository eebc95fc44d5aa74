// Pixel layers, the palette that shows them, and the two blits.
#include "gfx/layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "assets/art_sheet.h"
#include "assets/palette.h"
#include "gfx/blit.h"
#include "gfx/scenery.h"

namespace {

std::array<uint8_t, 3> colour(int index) {
  return {assets::PALETTE[3 * index], assets::PALETTE[3 * index + 1], assets::PALETTE[3 * index + 2]};
}

// Two 64 KiB surfaces bound as the screen and the back buffer.
struct GfxSurfaces : ::testing::Test {
  std::vector<uint8_t> screen = std::vector<uint8_t>(0x10000, 0);
  std::vector<uint8_t> back = std::vector<uint8_t>(0x10000, 0);
  void SetUp() override { gfx::bindSurfaces(screen, back); }
};

// The first non-blank pixel of a picture: (row, column, value).
struct Pixel {
  int row, column;
  uint8_t value;
};
Pixel firstInk(const assets::SpriteFrame& f) {
  for (int r = 0; r < f.height; ++r)
    for (int c = 0; c < 2 * f.widthWords; ++c)
      if (uint8_t v = assets::sheetPixel(f.sheetOffset + 320u * r + c)) return {r, c, v};
  return {-1, -1, 0};
}

// What a pixel value shows, 6-bit red, green, blue: artwork before ink,
// ink before the water or air background.
TEST(GfxPalette, ShowsArtBeforeInkBeforeBackground) {
  using Rgb = std::array<uint8_t, 3>;
  const struct {
    uint8_t pixel;
    Rgb shown;
    const char* what;
  } cases[] = {
      {0x01, {28, 0, 0}, "dark red in the air"},
      {0x41, {28, 0, 0}, "dark red over ink"},
      {0x81, {28, 0, 0}, "dark red under water"},
      {0xC1, {28, 0, 0}, "dark red over ink under water"},
      {0x05, {45, 27, 10}, "orange in the air"},
      {0xC5, {45, 27, 10}, "orange over ink under water"},
      {0x89, {63, 63, 31}, "pale yellow under water"},
      {0x0A, {15, 15, 15}, "darkest grey"},
      {0x4D, {43, 43, 43}, "lightest grey over ink"},
      {0x0E, {0, 0, 0}, "colour 14 alone: black"},
      {0x4E, {53, 53, 53}, "colour 14 over ink: light grey"},
      {0x8E, {53, 53, 53}, "colour 14 under water: light grey"},
      {0xCE, {53, 53, 53}, "colour 14 over ink under water: light grey"},
      {0x8F, {63, 63, 63}, "white under water"},
      {0x10, {23, 47, 63}, "lightest blue"},
      {0xD4, {0, 23, 39}, "darkest blue over ink under water"},
      {0x95, {0, 56, 0}, "lightest green under water"},
      {0x59, {1, 25, 0}, "darkest green over ink"},
      {0x1A, {52, 31, 63}, "lightest violet"},
      {0x9F, {22, 0, 22}, "darkest violet under water"},
      {0x40, {63, 0, 0}, "ink in the air"},
      {0xC0, {63, 0, 0}, "ink under water"},
      {0x80, {37, 12, 39}, "water before the raster timer's first tick"},
      {0x00, {0, 0, 0}, "air before the raster timer's first tick"},
      {0xFF, {63, 63, 63}, "entry 255 as stored (set to black before use)"},
      {0x20, {0, 0, 0}, "bit 5: never shown"},
      {0x7F, {0, 0, 0}, "bit 5 with ink"},
      {0xBE, {0, 0, 0}, "bit 5 under water"},
  };
  for (const auto& c : cases) EXPECT_EQ(colour(c.pixel), c.shown) << c.what;
}

TEST_F(GfxSurfaces, BlitOverBackgroundOrsThePictureIntoTheBackground) {
  const assets::SpriteFrame& f = assets::GOLDFISH_FRAMES[0];
  const Pixel ink = firstInk(f);
  ASSERT_GE(ink.row, 0) << "the goldfish picture is empty";
  const uint16_t at = 320 * 100 + 50;
  const uint16_t inkAt = uint16_t(at + 320 * ink.row + ink.column);
  back[inkAt] = 0xC0;  // ink under water
  screen[at] = 0x05;   // scenery where the picture is blank
  back[at] = gfx::WATER_BIT;
  ASSERT_EQ(assets::sheetPixel(f.sheetOffset), 0) << "top-left corner should be blank margin";
  gfx::blitOverBackground(f, at);
  EXPECT_EQ(screen[inkAt], ink.value | 0xC0);
  EXPECT_EQ(screen[at], gfx::WATER_BIT);  // the back buffer's value, not the scenery
  EXPECT_EQ(back[inkAt], 0xC0);           // the back buffer is only read
}

TEST_F(GfxSurfaces, BlitAtTheRightEdgeWrapsIntoTheNextRow) {
  std::fill(back.begin(), back.end(), gfx::WATER_BIT);  // every written pixel gets bit 7
  const assets::SpriteFrame& f = assets::GOLDFISH_FRAMES[0];
  gfx::blitOverBackground(f, 23678);  // row 73, column 318
  for (int row = 70; row < 96; ++row) {
    for (int col = 0; col < 320; ++col) {
      const int r0 = row - 73, r1 = row - 74;
      const bool expected = (col >= 318 && r0 >= 0 && r0 < f.height) || (col <= 29 && r1 >= 0 && r1 < f.height);
      EXPECT_EQ((screen[320 * row + col] & gfx::WATER_BIT) != 0, expected) << row << "," << col;
    }
  }
}

TEST_F(GfxSurfaces, OffsetsWrapAtSixtyFourKibibytes) {
  std::fill(back.begin(), back.end(), gfx::WATER_BIT);
  gfx::blitOverBackground(assets::CRAB_FRAMES[0], 65535 - 10);
  EXPECT_EQ(screen[65535 - 10], gfx::WATER_BIT | assets::sheetPixel(assets::CRAB_FRAMES[0].sheetOffset));
  EXPECT_NE(screen[20] & gfx::WATER_BIT, 0);  // the first row's last pixel wrapped to offset 20
  EXPECT_EQ(screen[21] & gfx::WATER_BIT, 0);
  EXPECT_NE(screen[(65525 + 3200) % 65536] & gfx::WATER_BIT, 0);  // row 10 starts at offset 3189
  EXPECT_NE(screen[3220] & gfx::WATER_BIT, 0);
  EXPECT_EQ(screen[3221] & gfx::WATER_BIT, 0);
}

// The first offset at which two surfaces differ, or -1.
long firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const auto at = std::mismatch(a.begin(), a.end(), b.begin());
  return at.first == a.end() ? -1 : long(at.first - a.begin());
}

// Every picture pixel ORed with the back buffer at its wrapped offset, and
// nothing else of the screen touched: for the sprites' own widths and
// others, at the window's end and with pictures that run past the sheet's.
TEST_F(GfxSurfaces, BlitOverBackgroundWritesExactlyTheRectangle) {
  struct Case {
    assets::SpriteFrame frame;
    uint16_t destination;
  };
  const Case cases[] = {
      {assets::GOLDFISH_FRAMES[3], uint16_t(320 * 100 + 50)},                 // 32 wide
      {assets::CLAM_FRAMES[2], uint16_t(320 * 184 + 60)},                     // 30 wide
      {assets::JELLYFISH_FRAMES[10], 320 * 90 + 7},                           // rows run on across the sheet's edge
      {{5, 17, 4}, 320 * 20 + 300},                                           // 34 wide
      {{40, 8, 3}, 320 * 3},                                                  // 16 wide
      {{700, 9, 5}, 320 * 60 + 3},                                            // 18 wide: two chunks
      {{330, 3, 5}, 320 * 7 + 1},                                             // 6 wide
      {assets::CRAB_FRAMES[1], 0xFFFF - 40},                                  // wraps at 64 KiB
      {assets::CRAB_FRAMES[2], uint16_t(0x10000 - 320 * 10 - 32)},            // its last row ends at the window's end
      {assets::CRAB_FRAMES[2], uint16_t(0x10000 - 320 * 10 - 31)},            // and one pixel further
      {{uint16_t(assets::ART_SHEET_BYTES - 320 * 2 - 10), 16, 4}, 320 * 50},  // runs past the sheet's end
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    for (auto& v : screen) v = uint8_t(random());
    for (auto& v : back) v = uint8_t(random() & 0xC0);
    std::vector<uint8_t> expected = screen;
    const std::vector<uint8_t> backBefore = back;
    for (uint32_t r = 0; r < c.frame.height; ++r)
      for (uint32_t x = 0; x < 2u * c.frame.widthWords; ++x) {
        const uint16_t o = uint16_t(c.destination + 320 * r + x);
        expected[o] = uint8_t(assets::sheetPixel(c.frame.sheetOffset + 320 * r + x) | back[o]);
      }
    gfx::blitOverBackground(c.frame, c.destination);
    EXPECT_EQ(firstDifference(screen, expected), -1) << "sheet " << c.frame.sheetOffset << " at " << c.destination;
    EXPECT_EQ(firstDifference(back, backBefore), -1);
  }
}

TEST_F(GfxSurfaces, TransparentBlitWritesOnlyInkAndNeverTheBackBuffer) {
  std::fill(screen.begin(), screen.end(), 0x80);
  std::fill(back.begin(), back.end(), 0x80);
  const std::vector<uint8_t> backBefore = back;
  gfx::drawScenery();
  EXPECT_EQ(back, backBefore);
  // The pebble strip's blank top row leaves screen row 192 as it was
  // wherever the plant and the seaweed do not reach.
  for (int col = 32; col < 250; ++col) EXPECT_EQ(screen[320 * 192 + col], 0x80) << col;
  // Scenery pixels hold their colour alone.
  int scenery = 0;
  for (int o = 0; o < 64000; ++o)
    if (screen[o] != 0x80) {
      ++scenery;
      EXPECT_EQ(screen[o] & ~gfx::ART_COLOURS, 0) << o;
    }
  EXPECT_GT(scenery, 500) << "the sea floor should be drawn";
}

}  // namespace
