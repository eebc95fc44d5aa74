// The goldfish: reversals at both ends of the lane, the five-picture turn and
// its timing, and the draws across the screen edges.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "app/creatures.h"
#include "assets/art_sheet.h"
#include "creature_probe.h"
#include "scene/goldfish.h"

namespace {

using creature_probe::screenOffset;

constexpr int ANY = INT_MIN;

// Checks a field unless the table leaves it open (ANY).
template <class T>
void expectField(int want, T got, const char* name) {
  if (want == ANY) return;
  EXPECT_EQ(got, T(want)) << name;
}

// The state after frame `frame`'s call and where that call drew the fish.
struct FishFrame {
  int fish;  // 0, 1, 2: goldfishA, B, C
  int frame;
  int x, direction, turning, turnDelay, frameOffset, frameStep;
  int row, column;  // top-left of the drawn rectangle; a column below 0 lies at the end of the row above
};

constexpr FishFrame A_B_AND_C[] = {
    // fish frame    x   dir turning delay offset step  row column
    {0, 1, 43, 1, 0, 6, 0, 6, 74, 245},
    {1, 1, 60, 1, 0, 6, 0, 6, 119, 228},
    {2, 1, 80, 1, 0, 6, 0, 6, 138, 208},
    // goldfishA at the left end: drawn with its first two columns at the end of row 73
    {0, 675, 290, 1, 0, 6, 0, 6, 74, -2},
    {0, 676, 289, -1, 1, 5, 0, 6, 74, -1},
    {0, 680, ANY, -1, 1, 1, 0, 6, ANY, ANY},
    {0, 681, ANY, -1, 1, 8, 12, 6, ANY, ANY},
    {0, 688, ANY, -1, 1, 1, 12, 6, ANY, ANY},
    {0, 689, ANY, -1, 1, 8, 24, 6, ANY, ANY},
    {0, 697, ANY, -1, 1, 8, 36, 6, ANY, ANY},
    {0, 705, ANY, -1, 1, 8, 48, 6, ANY, ANY},
    {0, 712, ANY, -1, 1, 1, 48, 6, ANY, ANY},
    {0, 713, ANY, -1, 0, 8, 48, -6, ANY, ANY},
    {0, 714, ANY, -1, 0, 8, 48, -6, ANY, ANY},
    // at the right end: x wraps below 0 and the last column falls into row 75
    {0, 1466, 0, -1, 0, 8, 48, -6, 74, 288},
    {0, 1467, -1, -1, 0, 8, 48, -6, 74, 289},
    {0, 1468, 0, 1, 1, 7, 48, -6, 74, 288},
    {0, 1474, ANY, 1, 1, 1, 48, -6, ANY, ANY},
    {0, 1475, ANY, 1, 1, 8, 36, -6, ANY, ANY},
    {0, 1483, ANY, 1, 1, 8, 24, -6, ANY, ANY},
    {0, 1491, ANY, 1, 1, 8, 12, -6, ANY, ANY},
    {0, 1499, ANY, 1, 1, 8, 0, -6, ANY, ANY},
    {0, 1507, ANY, 1, 0, 8, 0, 6, ANY, ANY},
    // first reversals of the others; a carry in the step of a reversal moves the fish by 2
    {1, 359, 290, 1, 0, 6, 0, 6, 119, -2},
    {1, 360, 289, -1, 1, 5, 0, 6, 119, -1},
    {1, 812, -1, -1, 0, 8, 48, -6, 119, 289},
    {1, 813, 1, 1, 1, 7, 48, -6, 119, 287},
    {2, 230, 290, 1, 0, 6, 0, 6, 138, -2},
    {2, 231, 288, -1, 1, 5, 0, 6, 138, 0},
};

std::array<scene::Goldfish, 3> startingFish() {
  return {app::GOLDFISH_A_START, app::GOLDFISH_B_START, app::GOLDFISH_C_START};
}

TEST(SceneCreatureGoldfish, StatesAndDrawsAtTheEdgeFrames) {
  creature_probe::Surfaces surfaces;
  auto fish = startingFish();
  for (int frame = 1; frame <= 1507; ++frame) {
    for (int k = 0; k < 3; ++k) {
      surfaces.forget();
      scene::updateGoldfish(fish[k]);
      for (const FishFrame& e : A_B_AND_C) {
        if (e.fish != k || e.frame != frame) continue;
        SCOPED_TRACE(::testing::Message() << "fish " << k << ", frame " << frame);
        const scene::Goldfish& f = fish[k];
        expectField(e.x, f.x, "x");
        EXPECT_EQ(f.direction, e.direction);
        EXPECT_EQ(f.turning, e.turning);
        EXPECT_EQ(f.turnDelay, e.turnDelay);
        EXPECT_EQ(f.frameOffset, e.frameOffset);
        EXPECT_EQ(f.frameStep, e.frameStep);
        if (e.row != ANY) {
          EXPECT_TRUE(surfaces.drewOnly(assets::GOLDFISH_FRAMES[e.frameOffset / 6], screenOffset(e.row, e.column)));
        }
      }
    }
  }
}

// Reversal frames and the frames in which a turn changes the picture.
TEST(SceneCreatureGoldfish, TurnsComeAtTheirFrames) {
  creature_probe::Surfaces surfaces;
  auto fish = startingFish();
  std::array<std::vector<int>, 3> reversals, changes;
  for (int frame = 1; frame <= 1510; ++frame)
    for (int k = 0; k < 3; ++k) {
      const scene::Goldfish before = fish[k];
      scene::updateGoldfish(fish[k]);
      if (fish[k].direction != before.direction) reversals[k].push_back(frame);
      if (fish[k].frameOffset != before.frameOffset) changes[k].push_back(frame);
    }
  EXPECT_EQ(reversals[0], (std::vector<int>{676, 1468}));
  EXPECT_EQ(changes[0], (std::vector<int>{681, 689, 697, 705, 1475, 1483, 1491, 1499}));
  EXPECT_EQ(reversals[1].front(), 360);
  EXPECT_EQ(reversals[2].front(), 231);
}

// Over many turns: a draw in every call, only the even pictures, and x in -1..290.
TEST(SceneCreatureGoldfish, DrawsOnlyEvenPicturesWithinTheLane) {
  creature_probe::Surfaces surfaces;
  auto fish = startingFish();
  int moveTwo = 0;
  for (int frame = 1; frame <= 20000; ++frame)
    for (int k = 0; k < 3; ++k) {
      const scene::Goldfish before = fish[k];
      const bool probe = frame % 7 == 0;
      if (probe) surfaces.forget();
      scene::updateGoldfish(fish[k]);
      const scene::Goldfish& f = fish[k];
      ASSERT_TRUE(f.frameOffset % 12 == 0 && f.frameOffset <= 48) << "fish " << k << " frame " << frame;
      ASSERT_TRUE(int16_t(f.x) >= -1 && int16_t(f.x) <= 290) << "fish " << k << " frame " << frame;
      const int dx = int16_t(f.x - before.x);
      ASSERT_LE(dx * dx, f.direction != before.direction ? 4 : 1) << "fish " << k << " frame " << frame;
      moveTwo += dx * dx == 4;
      if (probe) {
        ASSERT_TRUE(surfaces.drewOnly(assets::GOLDFISH_FRAMES[f.frameOffset / 6], uint16_t(f.baseOffset - f.x)))
            << "fish " << k << " frame " << frame;
      }
    }
  EXPECT_GT(moveTwo, 0);
}

// A fish with a longer delay steps, and draws, only every delayReload calls.
TEST(SceneCreatureGoldfish, DelayCountsDownBeforeEachStep) {
  creature_probe::Surfaces surfaces;
  scene::Goldfish fish = app::GOLDFISH_A_START;
  fish.delay = 3;
  fish.delayReload = 2;
  std::vector<int> steps;
  for (int frame = 1; frame <= 9; ++frame) {
    surfaces.forget();
    scene::updateGoldfish(fish);
    if (surfaces.drewAnything()) steps.push_back(frame);
  }
  EXPECT_EQ(steps, (std::vector<int>{3, 5, 7, 9}));
  EXPECT_EQ(fish.xFraction, uint16_t(4 * 24000));
}

}  // namespace
