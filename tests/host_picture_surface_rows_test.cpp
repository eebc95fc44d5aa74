// Rows into the window's surface: every column [x0, x1) gets its picture
// column's colour, or the mix of two picture rows' colours, whatever the
// alignment of the run, and nothing else is touched.
#include <gtest/gtest.h>

#include <vector>

#include "host/picture/surface_rows.h"

namespace {

TEST(HostSurfaceRows, EachColumnTakesItsPictureColumnOrTheirMixAndNothingElseChanges) {
  constexpr int WIDTH = 40;
  std::vector<uint32_t> a(WIDTH), b(WIDTH);
  for (int i = 0; i < WIDTH; ++i) {
    a[size_t(i)] = uint32_t(i + 1) * 0x9E3779B9u & 0xFFFFFF;
    b[size_t(i)] = ~a[size_t(i)] & 0xFFFFFF;  // each channel far from a's, both ways
  }
  std::vector<int> doubled(WIDTH);  // each picture column twice
  for (int x = 0; x < WIDTH; ++x) doubled[size_t(x)] = x / 2;
  struct Case {
    int offset, x0, x1;  // offset: the row's start past a 16-byte boundary, in pixels
    bool scaled;
    uint32_t alpha;
    uint32_t weight;  // b's share of 256; 0 copies a
  };
  const Case cases[] = {
      {0, 0, WIDTH, false, 0, 0},   {1, 0, WIDTH, false, 0, 0},      {2, 3, 37, false, 0xFF000000, 0},
      {3, 5, 6, false, 0, 0},       {0, 7, 7, false, 0, 0},          {0, 0, WIDTH, true, 0, 0},
      {1, 1, 39, true, 0, 0},       {2, 2, 11, true, 0xFF000000, 0}, {3, 0, 3, true, 0, 0},
      {0, 0, WIDTH, false, 0, 128}, {1, 2, 38, false, 0, 1},         {3, 1, 30, true, 0xFF000000, 255},
      {2, 0, WIDTH, true, 0, 77},   {0, 9, 10, false, 0, 200},
  };
  for (const Case& c : cases) {
    alignas(16) uint32_t storage[WIDTH + 8];
    std::fill(std::begin(storage), std::end(storage), 0xDEADBEEFu);
    const std::span<uint32_t> out(storage + c.offset, WIDTH);
    const std::span<const int> columns = c.scaled ? std::span<const int>(doubled) : std::span<const int>();
    if (c.weight == 0) {
      host::copyRow(a, columns, c.alpha, out, c.x0, c.x1);
    } else {
      host::mixRows(a, b, c.weight, columns, c.alpha, out, c.x0, c.x1);
    }
    host::finishRows();
    for (int i = 0; i < WIDTH + 8; ++i) {
      const int x = i - c.offset;
      uint32_t want = 0xDEADBEEFu;
      if (x >= c.x0 && x < c.x1) {
        const size_t column = size_t(c.scaled ? x / 2 : x);
        want = c.alpha;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t p = a[column] >> shift & 0xFF, q = b[column] >> shift & 0xFF;
          want |= (p * (256 - c.weight) + q * c.weight + 128) >> 8 << shift;
        }
      }
      ASSERT_EQ(storage[i], want) << "offset " << c.offset << " run " << c.x0 << ".." << c.x1 << " scaled " << c.scaled
                                  << " weight " << c.weight << " at " << x;
    }
  }
}

}  // namespace
