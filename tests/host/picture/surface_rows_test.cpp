// Rows into the window's surface: every column [x0, x1) gets its picture
// column's colour, or the mix of two picture rows' colours, whatever the
// alignment of the run, and nothing else is touched.
#include "host/picture/surface_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(HostPictureSurfaceRows, EachColumnTakesItsPictureColumnOrTheirMixAndNothingElseChanges) {
  constexpr int WIDTH = 40;
  std::vector<uint32_t> a(WIDTH), b(WIDTH);
  for (int i = 0; i < WIDTH; ++i) {
    a[size_t(i)] = uint32_t(i + 1) * 0x9E3779B9u & 0xFFFFFF;
    b[size_t(i)] = ~a[size_t(i)] & 0xFFFFFF;  // each channel far from a's, both ways
  }
  std::vector<int> doubled(WIDTH);  // each picture column twice
  for (int x = 0; x < WIDTH; ++x) doubled[size_t(x)] = x / 2;
  // The picture's own columns; each twice, from a table; each twice, without one.
  enum Columns { same, table, twice };
  struct Case {
    int offset, x0, x1;  // offset: the row's start past a 16-byte boundary, in pixels
    Columns columns;
    uint32_t alpha;
    uint32_t weight;  // b's share of 256; 0 copies a
  };
  const Case cases[] = {
      {0, 0, WIDTH, same, 0, 0},
      {1, 0, WIDTH, same, 0, 0},
      {2, 3, 37, same, 0xFF000000, 0},
      {3, 5, 6, same, 0, 0},
      {0, 7, 7, same, 0, 0},
      {0, 0, WIDTH, table, 0, 0},
      {1, 1, 39, table, 0, 0},
      {2, 2, 11, table, 0xFF000000, 0},
      {3, 0, 3, table, 0, 0},
      {0, 0, WIDTH, same, 0, 128},
      {1, 2, 38, same, 0, 1},
      {3, 1, 30, table, 0xFF000000, 255},
      {2, 0, WIDTH, table, 0, 77},
      {0, 9, 10, same, 0, 200},
      {0, 0, WIDTH, twice, 0, 0},
      {1, 0, WIDTH, twice, 0, 0},
      {2, 3, 37, twice, 0xFF000000, 0},
      {3, 5, 14, twice, 0, 0},
      {0, 0, WIDTH, twice, 0, 128},
      {1, 1, 39, twice, 0, 1},
      {2, 3, 38, twice, 0xFF000000, 255},
      {3, 0, WIDTH, twice, 0, 77},
      {0, 9, 10, twice, 0, 200},
  };
  for (const Case& c : cases) {
    alignas(16) uint32_t storage[WIDTH + 8];
    std::fill(std::begin(storage), std::end(storage), 0xDEADBEEFu);
    const std::span<uint32_t> out(storage + c.offset, WIDTH);
    const host::ColumnMap columns{c.columns == table ? std::span<const int>(doubled) : std::span<const int>(),
                                  c.columns == twice ? 2 : 1};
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
        const size_t column = size_t(c.columns == same ? x : x / 2);
        want = c.alpha;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t p = a[column] >> shift & 0xFF, q = b[column] >> shift & 0xFF;
          want |= (p * (256 - c.weight) + q * c.weight + 128) >> 8 << shift;
        }
      }
      ASSERT_EQ(storage[i], want) << "offset " << c.offset << " run " << c.x0 << ".." << c.x1 << " columns "
                                  << c.columns << " weight " << c.weight << " at " << x;
    }
  }
}

// Sharp scaling at any factor draws a row a picture column at a time, and a
// row it repeats once: the pixels are blendRow's, column by column, at the
// fullscreen sizes and others, for any vertical share and any stretch of
// the row, made anew or from the row made before, and nothing outside the
// stretch is touched.
TEST(HostPictureSurfaceRows, SharpRowsAPictureColumnAtATimeGiveTheBlendOfEachColumn) {
  struct Case {
    int source, output;
  };
  const Case cases[] = {{640, 1440}, {640, 2880}, {720, 1440}, {640, 1000}, {640, 1280},
                        {720, 2880}, {640, 700},  {400, 1080}, {320, 333},  {640, 640}};
  std::mt19937 random(31);
  for (const Case& c : cases) {
    std::vector<uint32_t> a(size_t(c.source)), b(size_t(c.source));
    for (uint32_t& p : a) p = random() & 0xFFFFFF;
    for (uint32_t& p : b) p = random() & 0xFFFFFF;
    const std::vector<host::Tap> taps = host::scaleTaps(host::Scaling::sharp, c.source, c.output);
    host::SharpColumns sharp(taps, c.source);
    for (const uint32_t weight : {0u, 1u, 77u, 128u, 255u}) {
      for (int k = 0; k < 8; ++k) {
        // The whole row first, then stretches of it.
        int x0 = 0, x1 = c.output;
        if (k > 0) {
          x0 = int(random() % uint32_t(c.output));
          x1 = x0 + int(random() % uint32_t(c.output - x0 + 1));
        }
        const uint32_t alpha = k % 2 == 0 ? 0 : 0xFF000000;
        std::vector<uint32_t> want(size_t(c.output), 0xDEADBEEFu), got = want;
        host::blendRow(a, b, weight, taps, alpha, want, x0, x1);
        sharp.blend(a, b, weight, alpha, got, x0, x1);  // the row made again only where it was not
        host::finishRows();
        ASSERT_EQ(got, want) << c.source << " to " << c.output << " weight " << weight << " columns " << x0 << ".."
                             << x1;
      }
    }
    // A new picture in the same place, told, is drawn anew.
    std::vector<uint32_t> want(size_t(c.output)), got(size_t(c.output));
    sharp.blend(a, b, 0, 0, got, 0, c.output);
    for (uint32_t& p : a) p = ~p & 0xFFFFFF;
    sharp.newPicture();
    host::blendRow(a, b, 0, taps, 0, want, 0, c.output);
    sharp.blend(a, b, 0, 0, got, 0, c.output);
    host::finishRows();
    ASSERT_EQ(got, want) << c.source << " to " << c.output << " after a new picture";
  }
}

}  // namespace
