// The changed blocks of a picture row, taken as runs.
#include "host/picture/frame_changes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(HostPictureFrameChanges, RunsOfChangedBlocks) {
  using Runs = std::vector<std::pair<int, int>>;
  const struct {
    host::BlockMask mask;
    Runs runs;
  } cases[] = {
      {0, {}},
      {1, {{0, 1}}},
      {host::ALL_CHANGED, {{0, host::CHANGE_BLOCKS}}},
      {host::BlockMask(1) << (host::CHANGE_BLOCKS - 1), {{host::CHANGE_BLOCKS - 1, host::CHANGE_BLOCKS}}},
      {0b1011'0001, {{0, 1}, {4, 6}, {7, 8}}},
      {host::ALL_CHANGED & ~host::BlockMask(0b110), {{0, 1}, {3, host::CHANGE_BLOCKS}}},
  };
  for (const auto& c : cases) {
    Runs runs;
    host::forEachRun(c.mask, [&](int first, int end) { runs.emplace_back(first, end); });
    EXPECT_EQ(runs, c.runs) << std::hex << c.mask;
  }
}

// What the window and the page show next: the changes of every frame since
// the last shown, all of a frame whose changes are unknown or whose size is
// new, and nothing new from a frame the same as the one before.
TEST(HostPictureFrameChanges, PendingChangesAddUpUntilShown) {
  vpc::FrameImage f;
  f.hasRendered = true;
  f.width = 640;
  f.height = 400;
  host::PendingChanges changes;
  const auto row = [&](int y) { return changes.rows()[size_t(y)]; };

  ASSERT_TRUE(changes.add(f));  // the first picture: all of it, at a new size
  EXPECT_TRUE(changes.resized());
  EXPECT_EQ(changes.rows().size(), 400u);
  EXPECT_EQ(row(399), host::ALL_CHANGED);
  changes.shown();
  EXPECT_FALSE(changes.resized());
  EXPECT_EQ(row(0), 0u);

  f.changesKnown = true;
  EXPECT_FALSE(changes.add(f));  // the same picture
  f.changedBlocks[5] = 0b0110;
  EXPECT_TRUE(changes.add(f));
  f.changedBlocks[5] = 0b1000;
  f.changedBlocks[6] = 0b1;
  EXPECT_TRUE(changes.add(f));
  EXPECT_EQ(row(5), 0b1110u);
  EXPECT_EQ(row(6), 0b1u);
  EXPECT_EQ(row(7), 0u);
  EXPECT_FALSE(changes.resized());

  vpc::FrameImage raw = f;  // captured without a picture: nothing to add
  raw.hasRendered = false;
  raw.changesKnown = false;
  EXPECT_FALSE(changes.add(raw));
  EXPECT_EQ(row(7), 0u);

  f.changesKnown = false;
  EXPECT_TRUE(changes.add(f));
  EXPECT_EQ(row(7), host::ALL_CHANGED);
  changes.shown();

  f.width = 720;
  EXPECT_TRUE(changes.add(f));
  EXPECT_TRUE(changes.resized());
  EXPECT_EQ(changes.width(), 720);
}

TEST(HostPictureFrameChanges, BlocksAcrossSpanTheFirstToTheLastBlock) {
  const struct {
    host::BlockMask blocks;
    int width;
    host::Rect want;
  } cases[] = {
      {0, 640, {}},
      {0b1, 640, {0, 10, 16, 3}},
      {0b101000, 720, {54, 10, 54, 3}},  // the gap between is inside
      {host::BlockMask(1) << 39, 640, {624, 10, 16, 3}},
      {host::ALL_CHANGED, 720, {0, 10, 720, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(host::blocksAcross(c.blocks, c.width, 10, 13), c.want) << std::hex << c.blocks;
}

}  // namespace
