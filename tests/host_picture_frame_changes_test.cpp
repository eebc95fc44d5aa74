// The changed blocks of a picture row, taken as runs.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/picture/frame_changes.h"

namespace {

// Feeds block masks to host::forEachRun and checks that the runs it reports, in order, equal the
// list written out for each mask.
TEST(HostFrameChanges, RunsOfChangedBlocks) {
  using Runs = std::vector<std::pair<int, int>>;
  // Bit n is block n and a run's end is exclusive: bits 4 and 5 give {4, 6}, and mask 0 gives no
  // run.
  const struct {
    host::BlockMask mask;
    Runs runs;
  } cases[] = {
      {0, {}},
      {1, {{0, 1}}},
      {host::ALL_BLOCKS, {{0, host::ROW_BLOCKS}}},
      {host::BlockMask(1) << (host::ROW_BLOCKS - 1), {{host::ROW_BLOCKS - 1, host::ROW_BLOCKS}}},
      {0b1011'0001, {{0, 1}, {4, 6}, {7, 8}}},
      {host::ALL_BLOCKS & ~host::BlockMask(0b110), {{0, 1}, {3, host::ROW_BLOCKS}}},
  };
  for (const auto& c : cases) {
    Runs runs;
    host::forEachRun(c.mask, [&](int first, int end) { runs.emplace_back(first, end); });
    EXPECT_EQ(runs, c.runs) << std::hex << c.mask;
  }
}

}  // namespace
