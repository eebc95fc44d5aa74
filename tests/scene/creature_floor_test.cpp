// The crab and the clam: moves and steps paced by their accumulators, the
// crab's walk between its ends and the clam's cycle of rests.
#include <gtest/gtest.h>

#include <vector>

#include "assets/art_sheet.h"
#include "creature_probe.h"
#include "scene/clam.h"
#include "scene/crab.h"

namespace {

using creature_probe::screenOffset;

struct SceneCreatureFloor : ::testing::Test {
  creature_probe::Surfaces surfaces;
  void SetUp() override {
    scene::crab = {};
    scene::clam = {};
  }
};

// What frame `frame`'s crab move drew and the x it left.
struct CrabMove {
  int frame, x, entry, column;
};

constexpr CrabMove CRAB_MOVES[] = {
    {5, 1, 0, 91},    {9, 2, 1, 92},    {13, 3, 1, 93},     {17, 4, 2, 94},   {25, 6, 3, 96},      {37, 9, 3, 99},
    {41, 10, 2, 100}, {46, 11, 2, 101}, {496, 121, 3, 211}, {996, -1, 1, 89}, {1496, 121, 1, 211},
};

TEST_F(SceneCreatureFloor, CrabMovesAndDrawsAtItsFrames) {
  std::vector<int> moves;
  std::vector<int> xs;
  size_t next = 0;
  for (int frame = 1; frame <= 1500; ++frame) {
    const scene::Crab before = scene::crab;
    surfaces.forget();
    scene::updateCrab();
    const bool moved = surfaces.drewAnything();
    if (moved) {
      moves.push_back(frame);
      xs.push_back(int16_t(scene::crab.x));
    } else {
      ASSERT_EQ(scene::crab.x, before.x) << "frame " << frame;
    }
    if (next < std::size(CRAB_MOVES) && CRAB_MOVES[next].frame == frame) {
      const CrabMove& e = CRAB_MOVES[next++];
      SCOPED_TRACE(::testing::Message() << "frame " << frame);
      EXPECT_EQ(scene::crab.x, uint16_t(e.x));
      EXPECT_EQ(before.frameOffset, 6 * e.entry);
      EXPECT_TRUE(surfaces.drewOnly(assets::CRAB_FRAMES[e.entry], screenOffset(182, e.column)));
    }
  }
  EXPECT_EQ(next, std::size(CRAB_MOVES));
  EXPECT_EQ(std::vector<int>(moves.begin(), moves.begin() + 12),
            (std::vector<int>{5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 46, 50}));
  // Both ends are reached and left by one-pixel moves: 120, 121, 120 and 0, -1, 0.
  for (size_t i = 1; i < xs.size(); ++i) ASSERT_EQ(std::abs(xs[i] - xs[i - 1]), 1) << "move " << i;
  const auto at = [&](int frame) { return xs[std::find(moves.begin(), moves.end(), frame) - moves.begin()]; };
  EXPECT_EQ(at(996), -1);
  const size_t right = std::find(moves.begin(), moves.end(), 496) - moves.begin();
  EXPECT_EQ(xs[right - 1], 120);
  EXPECT_EQ(xs[right + 1], 120);
  const size_t left = std::find(moves.begin(), moves.end(), 996) - moves.begin();
  EXPECT_EQ(xs[left - 1], 0);
  EXPECT_EQ(xs[left + 1], 0);
}

// The walk cycle: entries 0, 1, 1, 2, 2, 3, 3, 3, 3, 2, 2, 1, 1, 0, 0, 0, 0,
// then again from 1, 1; never offset 24 or 65530 at a draw; x within -1..121.
TEST_F(SceneCreatureFloor, CrabWalkCycleHoldsItsEndPictures) {
  std::vector<int> entries;
  for (int frame = 1; frame <= 20000; ++frame) {
    const scene::Crab before = scene::crab;
    scene::updateCrab();
    if (scene::crab.x == before.x) continue;
    ASSERT_LT(before.frameOffset, 24) << "frame " << frame;
    ASSERT_TRUE(int16_t(scene::crab.x) >= -1 && int16_t(scene::crab.x) <= 121) << "frame " << frame;
    entries.push_back(before.frameOffset / 6);
  }
  const std::vector<int> cycle = {0, 1, 1, 2, 2, 3, 3, 3, 3, 2, 2, 1, 1, 0, 0, 0};
  EXPECT_EQ(entries.front(), 0);
  for (size_t i = 1; i < entries.size(); ++i) ASSERT_EQ(entries[i], cycle[i % 16]) << "move " << i;
}

// What frame `frame`'s clam call drew (entry, or -1 for nothing) and the state it left.
struct ClamFrame {
  int frame, entry, pauseLeft, pauseIndex;
};

constexpr ClamFrame CLAM_FRAMES_DRAWN[] = {
    {1, -1, 0, 0},  {11, -1, 0, 0},   {12, 2, 0, 0},     {23, 4, 0, 0},   {34, 6, 0, 0},     {45, 8, 0, 0},
    {56, 10, 0, 0}, {67, 10, 70, 1},  {68, -1, 69, 1},   {137, -1, 0, 1}, {138, -1, 0, 1},   {147, -1, 0, 1},
    {148, 8, 0, 1}, {203, 0, 134, 2}, {204, -1, 133, 2}, {337, -1, 0, 2}, {1914, 10, 70, 9},
};

TEST_F(SceneCreatureFloor, ClamStepsAndRestsAtItsFrames) {
  std::vector<int> draws, rests;
  size_t next = 0;
  for (int frame = 1; frame <= 1914; ++frame) {
    const scene::Clam before = scene::clam;
    surfaces.forget();
    scene::updateClam();
    if (surfaces.drewAnything()) draws.push_back(frame);
    if (scene::clam.pauseIndex != before.pauseIndex) rests.push_back(frame);
    if (next < std::size(CLAM_FRAMES_DRAWN) && CLAM_FRAMES_DRAWN[next].frame == frame) {
      const ClamFrame& e = CLAM_FRAMES_DRAWN[next++];
      SCOPED_TRACE(::testing::Message() << "frame " << frame);
      if (e.entry < 0) {
        EXPECT_TRUE(surfaces.drewNothing());
      } else {
        EXPECT_EQ(scene::clam.frameOffset, 6 * e.entry);
        EXPECT_TRUE(surfaces.drewOnly(assets::CLAM_FRAMES[e.entry], screenOffset(184, 60)));
      }
      EXPECT_EQ(scene::clam.pauseLeft, e.pauseLeft);
      EXPECT_EQ(scene::clam.pauseIndex, e.pauseIndex);
    }
  }
  EXPECT_EQ(next, std::size(CLAM_FRAMES_DRAWN));
  EXPECT_EQ(std::vector<int>(draws.begin(), draws.begin() + 8), (std::vector<int>{12, 23, 34, 45, 56, 67, 148, 159}));
  EXPECT_EQ(rests.size(), 9u);
  EXPECT_EQ(rests[1], 203);
  EXPECT_EQ(rests[8], 1914);
}

// The rests run through CLAM_PAUSES in order, each exactly its length, and
// only the even pictures are drawn.
TEST_F(SceneCreatureFloor, ClamRestsFollowTheirCycle) {
  std::vector<int> lengths;
  int restStart = 0;
  for (int frame = 1; frame <= 4000; ++frame) {
    const scene::Clam before = scene::clam;
    surfaces.forget();
    scene::updateClam();
    if (surfaces.drewAnything()) {
      ASSERT_TRUE(scene::clam.frameOffset % 12 == 0 && scene::clam.frameOffset <= 60) << "frame " << frame;
      if (restStart != 0) lengths.push_back(frame - restStart);
      restStart = 0;
    }
    if (scene::clam.pauseIndex != before.pauseIndex) restStart = frame;
    if (before.pauseLeft != 0) {
      ASSERT_TRUE(surfaces.drewNothing()) << "frame " << frame;
    }
  }
  // From the rest's first frame to the next draw: the rest, then the 10 or 11 frames to the next carry.
  ASSERT_GE(lengths.size(), 16u);
  for (size_t i = 0; i < lengths.size(); ++i) {
    const int rest = scene::CLAM_PAUSES[i & 7];
    EXPECT_TRUE(lengths[i] == rest + 10 || lengths[i] == rest + 11) << "rest " << i << ": " << lengths[i];
  }
}

}  // namespace
