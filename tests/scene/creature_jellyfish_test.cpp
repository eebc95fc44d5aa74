// The jellyfish: strokes, kicks, turns and their frames, the draws across
// the screen edges, the long-run ranges of the swing and its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "app/creatures.h"
#include "assets/art_sheet.h"
#include "creature_probe.h"
#include "scene/jellyfish.h"

namespace {

using creature_probe::screenOffset;
using scene::Jellyfish;

constexpr int ANY = INT_MIN;

// Checks a field unless the table leaves it open (ANY).
template <class T>
void expectField(int want, T got, const char* name) {
  if (want == ANY) return;
  EXPECT_EQ(got, T(want)) << name;
}

// What frame `frame`'s call drew (entry, top-left row and column; a column
// below 0 lies at the end of the row above) and the state it left.
struct JellyFrame {
  int jelly;  // 0: jellyfishA, 1: jellyfishB
  int frame;
  int entry, row, column;
  int state, strokesLeft, facingOffset, frameOffset, frameStep, kickPhase, x;
};

constexpr JellyFrame A_AND_B[] = {
    // jelly frame entry row column  state strokes facing offset step kick   x
    {0, 1, 0, 97, 0, 0, 9, 0, 12, 6, 56, 2},
    {1, 1, 0, 160, 90, 0, 9, 0, 12, 6, 56, 2},
    {0, 2, 2, 97, -2, 0, 9, 0, 12, 6, 48, 4},  // straddles the left edge
    {0, 9, ANY, ANY, ANY, 0, 9, 0, 24, 6, 65528, ANY},
    {0, 32, 2, ANY, ANY, 0, 9, 0, 12, -6, 65528, ANY},
    {0, 33, 2, ANY, ANY, 0, 8, 0, 0, -6, 55, ANY},
    {0, 40, 0, ANY, ANY, 0, 8, 0, 0, -6, 65535, ANY},
    {0, 41, 0, ANY, ANY, 0, 7, 0, 0, 6, 55, ANY},  // bounced off 0 through 65530
    {0, 224, 2, ANY, ANY, 0, 1, 0, 12, -6, 65535, 203},
    {0, 225, 2, ANY, ANY, 1, 22, 0, 0, -6, 55, 206},  // the turn begins, moving the old way
    {0, 226, 5, 97, -206, 1, 22, 0, 0, -6, 55, 206},  // row 96, column 114
    {0, 233, 5, 97, -206, 1, 22, 0, 6, -6, 55, 206},
    {0, 234, 6, 97, -206, 1, 22, 0, 6, -6, 55, 206},
    {0, 242, 7, 97, -206, 1, 22, 0, 12, -6, 55, 206},
    {0, 250, 8, 97, -206, 1, 22, 0, 18, -6, 55, 206},
    {0, 258, 9, 97, -206, 1, 22, 0, 24, -6, 55, 206},
    {0, 265, 9, 97, -206, 0, 22, 60, 0, -6, 55, 206},
    {0, 266, 10, 97, -206, 0, 22, 60, 0, -6, 47, 204},
    {0, 272, 10, ANY, ANY, 0, 22, 60, 0, -6, 65535, ANY},
    {0, 273, 10, ANY, ANY, 0, 21, 60, 0, 6, 55, ANY},
    {0, 793, ANY, ANY, ANY, 1, 22, 60, 0, -6, 55, -283},
    {0, 794, 15, 97, 283, 1, 22, 60, 0, -6, 55, -283},
    {1, 281, ANY, ANY, ANY, 1, 22, 0, 0, -6, 55, 161},
    {1, 282, 5, 159, 249, 1, 22, 0, 0, -6, 55, 161},
    {1, 291, 5, 159, 249, 1, 22, 0, 6, -6, 55, 161},
    {1, 292, 6, 159, 249, 1, 22, 0, 6, -6, 55, 161},
    {1, 331, 9, 159, 249, 0, 22, 60, 0, -6, 55, 161},
    {1, 991, ANY, ANY, ANY, 1, 22, 60, 0, -6, 55, -224},
    {1, 992, 15, 160, 314, 1, 22, 60, 0, -6, 55, -224},  // runs on into rows 161..180 at the left
    // the plant's leaf tip: the rectangle has just left row 179, column 17 ...
    {1, 171, ANY, 159, 307, 0, ANY, 0, ANY, ANY, ANY, ANY},
    {1, 172, ANY, 159, 305, 0, ANY, 0, ANY, ANY, ANY, ANY},
    // ... and, at the left edge on the way back, row 180, columns 17 and 18
    {1, 1045, ANY, 160, 308, 0, ANY, 0, ANY, ANY, ANY, ANY},
    {1, 1046, ANY, 160, 305, 0, ANY, 0, ANY, ANY, ANY, ANY},
};

std::array<Jellyfish, 2> startingJellyfish() { return {app::JELLYFISH_A_START, app::JELLYFISH_B_START}; }

int drawnEntry(const Jellyfish& j) {
  return (j.facingOffset + (j.state == scene::JELLY_TURNING ? scene::JELLY_TURN_BASE : 0) + j.frameOffset) / 6;
}

TEST(SceneCreatureJellyfish, StatesAndDrawsAtTheEdgeFrames) {
  creature_probe::Surfaces surfaces;
  auto jelly = startingJellyfish();
  for (int frame = 1; frame <= 1046; ++frame)
    for (int k = 0; k < 2; ++k) {
      const Jellyfish before = jelly[k];
      surfaces.forget();
      scene::updateJellyfish(jelly[k]);
      for (const JellyFrame& e : A_AND_B) {
        if (e.jelly != k || e.frame != frame) continue;
        SCOPED_TRACE(::testing::Message() << "jellyfish " << k << ", frame " << frame);
        const Jellyfish& j = jelly[k];
        const int entry = drawnEntry(before);
        expectField(e.entry, entry, "entry");
        if (e.row != ANY) {
          EXPECT_TRUE(surfaces.drewOnly(assets::JELLYFISH_FRAMES[entry], screenOffset(e.row, e.column)));
        }
        EXPECT_EQ(j.state, e.state);
        expectField(e.strokesLeft, j.strokesLeft, "strokesLeft");
        EXPECT_EQ(j.facingOffset, e.facingOffset);
        expectField(e.frameOffset, j.frameOffset, "frameOffset");
        expectField(e.frameStep, j.frameStep, "frameStep");
        expectField(e.kickPhase, j.kickPhase, "kickPhase");
        expectField(e.x, j.x, "x");
      }
    }
}

// jellyfishB's rectangle over the plant's top: the frame in which it leaves a
// pixel is the frame from which that pixel shows what the last draw left.
TEST(SceneCreatureJellyfish, RectangleLeavesThePlantTopInItsFrames) {
  creature_probe::Surfaces surfaces;
  Jellyfish j = app::JELLYFISH_B_START;
  const uint16_t tip179 = screenOffset(179, 17), tip180a = screenOffset(180, 17), tip180b = screenOffset(180, 18);
  std::vector<int> covering179, covering180;
  for (int frame = 1; frame <= 1300; ++frame) {
    surfaces.forget();
    scene::updateJellyfish(j);
    if (surfaces.screen[tip179] != creature_probe::UNTOUCHED) covering179.push_back(frame);
    const bool a = surfaces.screen[tip180a] != creature_probe::UNTOUCHED;
    const bool b = surfaces.screen[tip180b] != creature_probe::UNTOUCHED;
    if (a || b) covering180.push_back(frame);
    if (frame == 1045) {
      EXPECT_TRUE(a && b);
    }
  }
  // Row 179, column 17: covered from frame 114 to 171, again on the way back.
  ASSERT_FALSE(covering179.empty());
  EXPECT_EQ(covering179.front(), 114);
  const auto firstGap179 =
      std::adjacent_find(covering179.begin(), covering179.end(), [](int a, int b) { return b != a + 1; });
  ASSERT_NE(firstGap179, covering179.end());
  EXPECT_EQ(*firstGap179, 171);
  // Row 180, columns 17 and 18, at the start of the row while at the right end: left in frame 1046.
  ASSERT_FALSE(covering180.empty());
  EXPECT_EQ(covering180.back(), 1045);
}

struct Events {
  std::vector<int> strokes, turns;
};

Events eventsOf(Jellyfish j, int frames) {
  Events e;
  for (int frame = 1; frame <= frames; ++frame) {
    const Jellyfish before = j;
    scene::updateJellyfish(j);
    if (j.strokesLeft != before.strokesLeft) e.strokes.push_back(frame);
    if (j.state == scene::JELLY_TURNING && before.state != scene::JELLY_TURNING) e.turns.push_back(frame);
  }
  return e;
}

TEST(SceneCreatureJellyfish, StrokesAndTurnsComeAtTheirFrames) {
  creature_probe::Surfaces surfaces;
  const Events a = eventsOf(app::JELLYFISH_A_START, 1400);
  EXPECT_EQ(std::vector<int>(a.strokes.begin(), a.strokes.begin() + 12),
            (std::vector<int>{33, 41, 81, 89, 129, 137, 177, 185, 225, 273, 313, 321}));
  EXPECT_EQ(a.turns, (std::vector<int>{225, 793, 1361}));
  const Events b = eventsOf(app::JELLYFISH_B_START, 1750);
  EXPECT_EQ(std::vector<int>(b.strokes.begin(), b.strokes.begin() + 10),
            (std::vector<int>{41, 51, 101, 111, 161, 171, 221, 231, 281, 341}));
  EXPECT_EQ(b.turns, (std::vector<int>{281, 991, 1701}));
}

// In a turn's first frame the jellyfish still moves the old way; then it
// stands still for the five pictures, and swims off the new way.
TEST(SceneCreatureJellyfish, StandsStillThroughTheTurn) {
  creature_probe::Surfaces surfaces;
  for (Jellyfish j : startingJellyfish()) {
    std::vector<int> xs;
    while (j.state != scene::JELLY_TURNING) {
      xs.push_back(int16_t(j.x));
      scene::updateJellyfish(j);
    }
    const int turnX = int16_t(j.x);
    const int sign = j.facingOffset == 0 ? 1 : -1;
    EXPECT_GE(sign * (turnX - xs.back()), 2);
    const Jellyfish atTurn = j;
    for (int i = 0; i < 5 * j.delayReload; ++i) {
      scene::updateJellyfish(j);
      EXPECT_EQ(j.x, atTurn.x);
      EXPECT_EQ(j.xFraction, atTurn.xFraction);
      EXPECT_EQ(j.kickPhase, atTurn.kickPhase);
    }
    EXPECT_EQ(j.state, scene::JELLY_SWIMMING);
    scene::updateJellyfish(j);
    const int away = -sign * (int16_t(j.x) - turnX);
    EXPECT_TRUE(away == 2 || away == 3) << "the kick runs on, the new way: " << away;
  }
}

// A frame's move is at most 3 pixels, the way the jellyfish faces, and 0 in a turn.
TEST(SceneCreatureJellyfish, MovesAtMostThreePixelsTheWayItFaces) {
  for (Jellyfish j : startingJellyfish()) {
    for (int frame = 1; frame <= 50000; ++frame) {
      const Jellyfish before = j;
      scene::advanceJellyfish(j);
      const int d = int16_t(j.x - before.x) * (before.facingOffset == 0 ? 1 : -1);
      ASSERT_TRUE(before.state == scene::JELLY_TURNING ? d == 0 : d >= 0 && d <= 3) << "frame " << frame;
      ASSERT_TRUE(j.frameOffset % 12 == 0 || before.state == scene::JELLY_TURNING || j.state == scene::JELLY_TURNING)
          << "an odd stroke picture in frame " << frame;
    }
  }
}

// Six million frames of both jellyfish (about a day): the turns and rows
// that the swing reaches while it creeps.
struct SwingRange {
  int leftTurnMin = INT_MAX, leftTurnMax = INT_MIN, rightTurnMin = INT_MAX, rightTurnMax = INT_MIN;
  int xMin = INT_MAX, xMax = INT_MIN;
  int firstLeftTurnAbove289 = 0, lastLeftTurnX = 0, rightTurnMinFrame = 0, firstRow161 = 0;
  std::vector<int> rows;  // rows the picture started on, ascending
  bool owedPixel = false;
};

SwingRange swingOver(Jellyfish j, int frames) {
  SwingRange s;
  std::array<bool, 205> row{};
  for (int frame = 1; frame <= frames; ++frame) {
    const int r = uint16_t(j.baseOffset - j.x) / 320;
    row[r] = true;
    if (r == 161 && s.firstRow161 == 0) s.firstRow161 = frame;
    const uint16_t state = j.state;
    scene::advanceJellyfish(j);
    s.owedPixel |= j.state == scene::JELLY_SWIMMING_OWING;
    const int x = int16_t(j.x);
    s.xMin = std::min(s.xMin, x);
    s.xMax = std::max(s.xMax, x);
    if (state == scene::JELLY_TURNING || j.state != scene::JELLY_TURNING) continue;
    if (j.facingOffset == 0) {
      s.leftTurnMin = std::min(s.leftTurnMin, x);
      s.leftTurnMax = std::max(s.leftTurnMax, x);
      if (x > 289 && s.firstLeftTurnAbove289 == 0) s.firstLeftTurnAbove289 = frame;
      s.lastLeftTurnX = x;
    } else {
      if (x < s.rightTurnMin) s.rightTurnMinFrame = frame;
      s.rightTurnMin = std::min(s.rightTurnMin, x);
      s.rightTurnMax = std::max(s.rightTurnMax, x);
    }
  }
  for (int r = 0; r < 205; ++r)
    if (row[r]) s.rows.push_back(r);
  return s;
}

TEST(SceneCreatureJellyfish, SwingCreepsWithinItsRangesForSixMillionFrames) {
  const SwingRange a = swingOver(app::JELLYFISH_A_START, 6000000);
  EXPECT_EQ(a.leftTurnMin, 205);
  EXPECT_EQ(a.leftTurnMax, 291);
  EXPECT_EQ(a.firstLeftTurnAbove289, 5879025);
  EXPECT_EQ(a.lastLeftTurnX, 288);
  EXPECT_EQ(a.rightTurnMin, -285);
  EXPECT_EQ(a.rightTurnMinFrame, 6473);
  EXPECT_EQ(a.rightTurnMax, -199);
  EXPECT_EQ(a.rows, (std::vector<int>{96, 97}));
  EXPECT_FALSE(a.owedPixel);

  const SwingRange b = swingOver(app::JELLYFISH_B_START, 6000000);
  EXPECT_EQ(b.xMin, -243);
  EXPECT_EQ(b.xMax, 166);
  EXPECT_EQ(b.rows, (std::vector<int>{159, 160, 161}));
  EXPECT_EQ(b.firstRow161, 1273312);
  EXPECT_FALSE(b.owedPixel);
}

// Beyond that the creep is bounded: over 300 million frames (seven weeks)
// each jellyfish stays on its rows, clear of the goldfish lanes, the crab
// and the end of the visible screen.
TEST(SceneCreatureJellyfish, SwingStaysInItsRowsForWeeks) {
  const SwingRange a = swingOver(app::JELLYFISH_A_START, 300000000);
  EXPECT_EQ(a.rows, (std::vector<int>{96, 97}));
  EXPECT_LE(a.leftTurnMax, scene::JELLY_TURN_REACH + 1);
  EXPECT_GT(a.leftTurnMax, scene::JELLY_TURN_REACH) << "the creep reached the bound";
  EXPECT_TRUE(a.owedPixel);

  const SwingRange b = swingOver(app::JELLYFISH_B_START, 300000000);
  EXPECT_EQ(b.rows, (std::vector<int>{159, 160, 161}));
  EXPECT_GE(b.rightTurnMin, -scene::JELLY_TURN_REACH - 1);
  EXPECT_LT(b.rightTurnMin, -scene::JELLY_TURN_REACH) << "the creep reached the bound";
  EXPECT_TRUE(b.owedPixel);
}

// A turn beyond the reach costs the next leg one pixel, paid in its first
// frame without a move; every other field runs on as it would have.
TEST(SceneCreatureJellyfish, TurnBeyondTheReachPaysOnePixelBack) {
  // Half-way through a left turn: one beyond the reach, one within it.
  Jellyfish far = app::JELLYFISH_A_START;
  far.state = scene::JELLY_TURNING;
  far.frameOffset = 24;
  far.delay = 1;
  far.frameStep = -6;
  far.kickPhase = 55;
  far.xFraction = 12345;
  far.x = uint16_t(scene::JELLY_TURN_REACH + 1);
  Jellyfish near = far;
  near.x = uint16_t(scene::JELLY_TURN_REACH);

  scene::advanceJellyfish(far);
  scene::advanceJellyfish(near);
  EXPECT_EQ(far.state, scene::JELLY_SWIMMING_OWING);
  EXPECT_EQ(near.state, scene::JELLY_SWIMMING);
  int paidIn = 0;
  for (int frame = 2; frame <= 600; ++frame) {
    const Jellyfish nearBefore = near;
    const Jellyfish farBefore = far;
    scene::advanceJellyfish(far);
    scene::advanceJellyfish(near);
    const int nearMove = int16_t(near.x - nearBefore.x), farMove = int16_t(far.x - farBefore.x);
    if (paidIn == 0 && farMove != nearMove) {
      paidIn = frame;
      EXPECT_EQ(nearMove, 0);
      EXPECT_EQ(farMove, -1) << "one pixel back towards the base";
    }
    EXPECT_EQ(far.xFraction, near.xFraction);
    EXPECT_EQ(far.kickPhase, near.kickPhase);
    EXPECT_EQ(far.frameOffset, near.frameOffset);
    EXPECT_EQ(far.strokesLeft, near.strokesLeft);
    if (paidIn != 0) {
      EXPECT_EQ(far.state, near.state);
    }
  }
  EXPECT_GT(paidIn, 0);
  EXPECT_LT(paidIn, 20) << "paid early in the leg";
  EXPECT_EQ(int16_t(far.x), int16_t(near.x)) << "the one pixel nets out: both started a pixel apart";
}

}  // namespace
