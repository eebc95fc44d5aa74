// Rows into the window's surface: every column [x0, x1) gets its picture
// column's colour, whatever the alignment of the run, and nothing else is
// touched.
#include <gtest/gtest.h>

#include <vector>

#include "host/surface_rows.h"

namespace {

TEST(HostSurfaceRows, EachColumnTakesItsPictureColumnAndNothingElseChanges) {
  constexpr int WIDTH = 40;
  std::vector<uint32_t> src(WIDTH);
  for (int i = 0; i < WIDTH; ++i) src[size_t(i)] = 0x010203u * uint32_t(i + 1);
  std::vector<int> doubled(WIDTH);  // each picture column twice
  for (int x = 0; x < WIDTH; ++x) doubled[size_t(x)] = x / 2;
  struct Case {
    int offset, x0, x1;  // offset: the row's start past a 16-byte boundary, in pixels
    bool scaled;
    uint32_t alpha;
  };
  const Case cases[] = {
      {0, 0, WIDTH, false, 0}, {1, 0, WIDTH, false, 0},      {2, 3, 37, false, 0xFF000000},
      {3, 5, 6, false, 0},     {0, 7, 7, false, 0},          {0, 0, WIDTH, true, 0},
      {1, 1, 39, true, 0},     {2, 2, 11, true, 0xFF000000}, {3, 0, 3, true, 0},
  };
  for (const Case& c : cases) {
    alignas(16) uint32_t storage[WIDTH + 8];
    std::fill(std::begin(storage), std::end(storage), 0xDEADBEEFu);
    const std::span<uint32_t> out(storage + c.offset, WIDTH);
    host::copyRow(src, c.scaled ? std::span<const int>(doubled) : std::span<const int>(), c.alpha, out, c.x0, c.x1);
    host::finishRows();
    for (int i = 0; i < WIDTH + 8; ++i) {
      const int x = i - c.offset;
      const bool inside = x >= c.x0 && x < c.x1;
      const uint32_t want = inside ? src[size_t(c.scaled ? x / 2 : x)] | c.alpha : 0xDEADBEEFu;
      ASSERT_EQ(storage[i], want) << "offset " << c.offset << " run " << c.x0 << ".." << c.x1 << " scaled " << c.scaled
                                  << " at " << x;
    }
  }
}

}  // namespace
