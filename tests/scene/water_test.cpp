// The water surface: its fill, its wave and what each frame writes.
#include "scene/water.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "assets/sine_table.h"
#include "gfx/layers.h"

namespace {

struct SceneWater : ::testing::Test {
  std::vector<uint8_t> screen = std::vector<uint8_t>(0x10000, 0);
  std::vector<uint8_t> back = std::vector<uint8_t>(0x10000, 0);
  void SetUp() override {
    gfx::bindSurfaces(screen, back);
    // The wave state is global and outlives a test, so each test starts from the defaults.
    scene::waterSurface = {};
  }
  // Gives the topmost row with the water bit in column x, or -1 when there is none. Row 200 is
  // searched too, since the fill reaches it.
  int waterLine(const std::vector<uint8_t>& s, int x) const {
    for (int row = 0; row <= 200; ++row)
      if (s[320 * row + x] & gfx::WATER_BIT) return row;
    return -1;
  }
};

TEST_F(SceneWater, FillMarksBelowTheInitialWave) {
  // Pairs of column and first water row. Row 50 is depth 0, so column 62 with row 64 stands for a
  // depth of 14.
  const std::array<std::pair<int, int>, 7> lines = {
      {{0, 57}, {62, 64}, {63, 64}, {190, 50}, {191, 50}, {255, 57}, {319, 64}}};
  scene::fillWater(gfx::screen);
  scene::fillWater(gfx::backBuffer);
  for (auto [x, row] : lines) {
    EXPECT_EQ(waterLine(screen, x), row) << "column " << x;
    EXPECT_EQ(scene::surfaceDepth(uint16_t(x)), row - 50) << "column " << x;
  }
  int marked = 0;
  // 64320 is 320 * 201, the pixels of rows 0 to 200. With 45775 marked, 18545 stay clear: 16000 in
  // rows 0 to 49 and 2545 between row 50 and the wave.
  for (int o = 0; o < 64320; ++o) marked += (screen[o] & gfx::WATER_BIT) != 0;
  EXPECT_EQ(marked, 45775);  // row 200 included
  EXPECT_EQ(screen, back);
  EXPECT_EQ(scene::waterSurface.wavePhase, 0);  // filling changes no wave state
}

TEST_F(SceneWater, FirstUpdateChangesNoPixelAndLaterOnesFollowTheWave) {
  scene::fillWater(gfx::screen);
  scene::fillWater(gfx::backBuffer);
  const std::vector<uint8_t> before = screen;
  std::vector<uint16_t> phases;
  // Each phase is noted before its update, so entry 0 belongs to frame 1 and the expected 6 is
  // what the first update left for frame 2.
  phases.push_back(scene::waterSurface.wavePhase);
  scene::updateWater();
  EXPECT_EQ(screen, before);
  EXPECT_EQ(scene::waterSurface.swellAmplitude, 24);  // frame 2 uses amplitude 24
  for (int frame = 2; frame <= 300; ++frame) {
    phases.push_back(scene::waterSurface.wavePhase);
    scene::updateWater();
    // The pixel checks stop at frame 40 and take every seventh column. The frames up to 300 still
    // count, because the two surfaces are compared once more at the end.
    if (frame <= 40) {
      for (int x = 0; x < 320; x += 7) {
        // After an update lastDepth holds the line just drawn, so it can be compared with the
        // screen directly.
        ASSERT_EQ(waterLine(screen, x), 50 + scene::waterSurface.lastDepth[x]) << "frame " << frame << " x " << x;
        // Above the line nothing is water, below everything is.
        for (int row = 50; row < 200; ++row)
          ASSERT_EQ((screen[320 * row + x] & gfx::WATER_BIT) != 0, row >= 50 + scene::waterSurface.lastDepth[x]);
      }
    }
  }
  // The phase advances unevenly, here by 6, 5, 8, 7 and 6, so a constant step would fail.
  EXPECT_EQ(std::vector<uint16_t>(phases.begin(), phases.begin() + 6), (std::vector<uint16_t>{0, 6, 11, 19, 26, 32}));
  EXPECT_EQ(screen, back);
}

TEST_F(SceneWater, AmplitudeSwingsBetweenFiveAndTwentyFour) {
  for (int frame = 0; frame < 512; ++frame) {
    scene::updateWater();
    const uint16_t a = scene::waterSurface.swellAmplitude;
    const uint16_t p = scene::waterSurface.swellPhase & 0xFF;
    EXPECT_GE(a, 5);
    EXPECT_LE(a, 24);
    // This range wraps through 0: 238 to 255 and 0 to 18 are 37 phases centred on 0. The low
    // plateau, 110 to 146, is also 37 phases, centred on 128.
    if (p >= 238 || p <= 18) {
      EXPECT_EQ(a, 24) << "swell phase " << p;
    }
    if (p >= 110 && p <= 146) {
      EXPECT_EQ(a, 5) << "swell phase " << p;
    }
    // Depths up to 23 keep the line within rows 50 to 73, the band that the next test fills with
    // ink.
    for (int x = 0; x < 320; ++x) ASSERT_LT(scene::waterSurface.lastDepth[x], 24);
  }
}

TEST_F(SceneWater, OnlyTheWaterBitChangesAndUnchangedColumnsAreNotWritten) {
  scene::fillWater(gfx::screen);
  scene::fillWater(gfx::backBuffer);
  scene::updateWater();
  // Ink across the surface rows, and a marker under the line of every column.
  for (int row = 50; row < 74; ++row)
    for (int x = 0; x < 320; ++x) {
      screen[320 * row + x] |= gfx::TEXT_BIT;
      back[320 * row + x] |= gfx::TEXT_BIT;
    }
  // A copy is needed, because the next update overwrites lastDepth with the new lines.
  const std::array<uint16_t, 320> last = scene::waterSurface.lastDepth;
  // Only the screen loses the bit, on the line's own row. A column whose depth stays the same must
  // leave this gap; redrawing its line would close it.
  for (int x = 0; x < 320; ++x) screen[320 * (50 + last[x]) + x] &= uint8_t(~gfx::WATER_BIT);
  scene::updateWater();
  int unchanged = 0;
  for (int x = 0; x < 320; ++x) {
    for (int row = 50; row < 74; ++row) {
      const uint8_t v = screen[320 * row + x];
      // 0x40 is ink alone and 0xC0 is ink with water, so any other value means the update touched
      // a bit besides the water bit.
      ASSERT_TRUE(v == 0x40 || v == 0xC0) << "row " << row << " x " << x;
    }
    if (scene::waterSurface.lastDepth[x] == last[x]) {
      ++unchanged;
      EXPECT_EQ(screen[320 * (50 + last[x]) + x] & gfx::WATER_BIT, 0) << "column " << x << " was written";
    }
  }
  // Without at least one column of unchanged depth, the check for the gap would never have run.
  EXPECT_GT(unchanged, 0);
}

TEST_F(SceneWater, PhaseWrapShowsNoJump) {
  // 65533 + 256 wraps to 253, and both numbers have the low byte 253. Equal depths in all 320
  // columns show that the wave repeats every 256 phases and that the wrap is not visible.
  scene::waterSurface.wavePhase = 65535 - 2;
  std::array<uint16_t, 320> before{};
  for (uint16_t x = 0; x < 320; ++x) before[x] = scene::surfaceDepth(x);
  scene::waterSurface.wavePhase = uint16_t(scene::waterSurface.wavePhase + 256);  // wraps past 65535
  for (uint16_t x = 0; x < 320; ++x) EXPECT_EQ(scene::surfaceDepth(x), before[x]);
}

// One frame's columns as the rule states them, pixel by pixel and for any
// state: the depth from the sine, then the rows between the two lines.
void moveLinesAsStated(std::vector<uint8_t>& screen, std::vector<uint8_t>& back, std::array<uint16_t, 320>& lastDepth,
                       uint16_t amplitude, uint16_t wavePhase) {
  // Sets or clears bit 7 in both surfaces and keeps the other seven bits. The offset is cut to 16
  // bits, so rows from 205 on wrap to the start of the window.
  const auto water = [&](uint32_t row, uint32_t x, bool set) {
    for (std::vector<uint8_t>* s : {&screen, &back}) {
      uint8_t& v = (*s)[uint16_t(320 * row + x)];
      v = set ? uint8_t(v | 0x80) : uint8_t(v & 0x7F);
    }
  };
  for (uint32_t x = 0; x < 320; ++x) {
    const int16_t h = assets::scaleBySine(int16_t(amplitude), uint16_t(wavePhase + x + 1));
    // The sum is cut to 16 bits before it is halved, which makes a negative sine value work:
    // amplitude 24 with h = -10 gives 65550, cut to 14, and so depth 7.
    const uint32_t d = uint16_t(amplitude + uint16_t(h)) >> 1;
    const uint32_t last = lastDepth[x];
    // The line rose, so water fills from the new row down to the old one, inclusive. From depth 5
    // to depth 3, rows 53, 54 and 55 are set.
    if (d < last)
      for (uint32_t t = d; t <= last; ++t) water(50 + t, x, true);
    // The line sank, so the new row is set and the rows above it, from the old line on, are
    // cleared. From depth 3 to depth 5, row 55 is set and rows 53 and 54 are cleared. Equal depths
    // write nothing.
    if (d > last) {
      water(50 + d, x, true);
      for (uint32_t t = last; t < d; ++t) water(50 + t, x, false);
    }
    lastDepth[x] = uint16_t(d);
  }
}

// Whatever the surfaces hold and wherever the last lines were, an update
// writes what the rule writes and nothing else: for amplitudes within the
// swell and beyond it, and last lines far below any wave.
TEST_F(SceneWater, UpdateWritesWhatTheColumnRuleWritesFromAnyState) {
  struct Case {
    uint16_t amplitude, wavePhase, deepestLast;
  };
  // The last number is the largest starting depth, drawn at random from 0 up to it. With 200, a
  // line can lie at row 250, whose offset 80000 wraps to 14464.
  const Case cases[] = {{24, 1000, 23}, {5, 17, 23},  {15, 0, 0},   {31, 65530, 31},
                        {32, 300, 40},  {40, 77, 39}, {15, 9, 200}, {0, 5, 30}};
  // The fixed seed gives the same surfaces and depths on every run, so a failure can be repeated.
  std::mt19937 random(11);
  for (const Case& c : cases) {
    for (auto& v : screen) v = uint8_t(random());
    for (auto& v : back) v = uint8_t(random());
    scene::WaterSurface& w = scene::waterSurface;
    w = {};
    w.swellAmplitude = c.amplitude;
    w.wavePhase = c.wavePhase;
    for (auto& l : w.lastDepth) l = uint16_t(random() % (c.deepestLast + 1u));
    std::vector<uint8_t> expectedScreen = screen, expectedBack = back;
    std::array<uint16_t, 320> expectedLast = w.lastDepth;
    // The expected result is worked out on copies and from the case's own numbers, because
    // updateWater() changes the surfaces and moves the wave state on.
    moveLinesAsStated(expectedScreen, expectedBack, expectedLast, c.amplitude, c.wavePhase);
    scene::updateWater();
    EXPECT_TRUE(screen == expectedScreen) << "amplitude " << c.amplitude << " phase " << c.wavePhase;
    EXPECT_TRUE(back == expectedBack) << "amplitude " << c.amplitude << " phase " << c.wavePhase;
    EXPECT_EQ(w.lastDepth, expectedLast) << "amplitude " << c.amplitude;
  }
}

}  // namespace
