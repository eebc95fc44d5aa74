// The rectangles sent for a changed picture: the same run of blocks down
// neighbouring rows is one rectangle, any other difference starts a new
// one, and together they cover exactly the changed blocks, each once;
// rectangles near each other are joined when that adds little.
#include "host/picture/change_rects.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using host::BlockMask;
using host::BlockRect;

std::vector<BlockRect> rectsOf(const std::vector<BlockMask>& rows, int maxWaste = 0) {
  host::ChangeRects rects;
  rects.begin();
  for (const BlockMask m : rows) rects.addRow(m);
  return rects.end(maxWaste);
}

TEST(HostPictureChangeRects, OneRectanglePerRunAndRowsOfTheSameRun) {
  struct Case {
    const char* what;
    std::vector<BlockMask> rows;
    std::vector<BlockRect> want;  // in the order they close
  };
  const Case cases[] = {
      {"nothing changed", {0, 0, 0}, {}},
      {"one block", {0, 0b100, 0}, {{2, 3, 1, 2}}},
      {"a run down three rows, to the last", {0, 0b110, 0b110, 0b110}, {{1, 3, 1, 4}}},
      {"two runs of a row apart", {0b1100'0011}, {{0, 2, 0, 1}, {6, 8, 0, 1}}},
      {"a run grows: a new rectangle", {0b0110, 0b1110}, {{1, 3, 0, 1}, {1, 4, 1, 2}}},
      {"a run moves on by a block", {0b0011, 0b0110}, {{0, 2, 0, 1}, {1, 3, 1, 2}}},
      {"one of two runs goes on", {0b1'0011, 0b1'0000, 0b1'0000}, {{0, 2, 0, 1}, {4, 5, 0, 3}}},
      {"a gap of rows ends a run", {0b1, 0, 0b1}, {{0, 1, 0, 1}, {0, 1, 2, 3}}},
      {"the whole row", {host::ALL_CHANGED, host::ALL_CHANGED}, {{0, host::CHANGE_BLOCKS, 0, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(rectsOf(c.rows), c.want) << c.what;
}

TEST(HostPictureChangeRects, NearRectanglesAreJoinedWhenThatAddsLittle) {
  struct Case {
    const char* what;
    std::vector<BlockMask> rows;
    int maxWaste;
    std::vector<BlockRect> want;
  };
  const Case cases[] = {
      {"a gap of one block down two rows: 2 blocks more", {0b1011, 0b1011}, 2, {{0, 4, 0, 2}}},
      {"the same, allowed 1", {0b1011, 0b1011}, 1, {{0, 2, 0, 2}, {3, 4, 0, 2}}},
      {"a run moving on by a block", {0b0011, 0b0110}, 2, {{0, 3, 0, 2}}},
      {"two joined, then a third", {0b0001, 0b0010, 0b0100}, 4, {{0, 3, 0, 3}}},
      {"far apart", {0b1, 0, 0, 0b1000'0000}, 4, {{0, 1, 0, 1}, {7, 8, 3, 4}}},
  };
  for (const Case& c : cases) EXPECT_EQ(rectsOf(c.rows, c.maxWaste), c.want) << c.what;
}

TEST(HostPictureChangeRects, CoverEveryChangedBlock) {
  // Runs that mostly go on from row to row, as a moving picture's do, with
  // some changing and some rows with nothing.
  std::mt19937_64 random(18);
  std::vector<BlockMask> rows(300);
  BlockMask m = 0;
  for (BlockMask& row : rows) {
    if (random() % 4 == 0) m = random() & random() & host::ALL_CHANGED;
    row = random() % 7 == 0 ? 0 : m;
  }
  host::ChangeRects rects;
  size_t exact = 0;
  for (const int maxWaste : {0, 0, 6, 60}) {  // 0 twice: begin() starts afresh
    SCOPED_TRACE("maxWaste " + std::to_string(maxWaste));
    rects.begin();
    for (const BlockMask row : rows) rects.addRow(row);
    const std::vector<BlockRect>& result = rects.end(maxWaste);
    std::vector<BlockMask> covered(rows.size());
    for (const BlockRect& r : result) {
      ASSERT_LT(r.first, r.end);
      ASSERT_LT(r.top, r.bottom);
      const BlockMask blocks = ((BlockMask(1) << r.end) - 1) & ~((BlockMask(1) << r.first) - 1);
      for (int y = r.top; y < r.bottom; ++y) {
        if (maxWaste == 0) {
          ASSERT_EQ(covered[size_t(y)] & blocks, 0u) << "row " << y << " covered twice";
        }
        covered[size_t(y)] |= blocks;
      }
    }
    if (maxWaste == 0) {
      EXPECT_EQ(covered, rows) << "exactly the changed blocks";
      exact = result.size();
    } else {
      for (size_t y = 0; y < rows.size(); ++y) ASSERT_EQ(covered[y] & rows[y], rows[y]) << "row " << y;
      EXPECT_LT(result.size(), exact) << "some joined";
    }
  }
}

}  // namespace
