// Picture rows into a 32-bit window surface: each window column takes the
// colour of its picture column.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "host/picture/scaling.h"

namespace host {

// The picture column of each window column x: columnOf[x], or with columnOf
// empty x / repeat, where repeat is 1 (the picture's own columns) or 2 (each
// of them twice, as at twice the picture's width).
struct ColumnMap {
  std::span<const int> columnOf;
  int repeat = 1;
};

// out[x] = src[column of x] | alpha for x in [x0, x1). The stores go past the
// cache where they can, since only the display server reads the surface
// again: call finishRows() before handing it over.
void copyRow(std::span<const uint32_t> src, const ColumnMap& columns, uint32_t alpha, std::span<uint32_t> out, int x0,
             int x1);
void finishRows();

// The same for a window row between two picture rows: out[x] is the mix of
// a and b at the column of x, b with the share `weight` of 256, | alpha.
void mixRows(std::span<const uint32_t> a, std::span<const uint32_t> b, uint32_t weight, const ColumnMap& columns,
             uint32_t alpha, std::span<uint32_t> out, int x0, int x1);

// The colour of one window pixel: the column's taps of row a blended with
// those of row b, which has the share `weight` of 256.
uint32_t blendPixel(std::span<const uint32_t> a, std::span<const uint32_t> b, uint32_t weight, const Tap& column);

// out[x] for x in [x0, x1): the columns' taps of row a blended with those of
// row b, which has the share `weight` of 256; | alpha.
void blendRow(std::span<const uint32_t> a, std::span<const uint32_t> b, uint32_t weight, std::span<const Tap> columns,
              uint32_t alpha, std::span<uint32_t> out, int x0, int x1);

// The window columns of sharp scaling at any factor, drawn a picture column
// at a time: the picture column each window column takes, and the few
// window columns that blend two, with their taps. A window row is made in a
// row of its own, in the cache, and then stored past it; a row the window
// repeats (the same picture rows, the same share) is made once.
class SharpColumns {
 public:
  SharpColumns() = default;
  SharpColumns(std::span<const Tap> columns, int source);

  // The same pixels as blendRow over the columns these were made of: out[x]
  // for x in [x0, x1) the columns' picture pixels of row a blended with those
  // of row b, which has the share `weight` of 256; | alpha. The stores go
  // past the cache, as copyRow's: call finishRows() before handing the
  // pixels over.
  void blend(std::span<const uint32_t> a, std::span<const uint32_t> b, uint32_t weight, uint32_t alpha,
             std::span<uint32_t> out, int x0, int x1);
  // The picture rows are known by where they are: a new picture in the
  // same place must be told.
  void newPicture() { made_.clear(); }

 private:
  void make(std::span<const uint32_t> a, std::span<const uint32_t> b, uint32_t weight, int x0, int x1);

  std::vector<int> columnOf_;  // where a window column blends two, the first
  std::vector<int> blended_;   // the window columns that blend two, in order
  std::vector<Tap> blendedTaps_;
  std::vector<size_t> firstBlended_;  // for each window column, the first of blended_ at or after it
  std::vector<uint32_t> mixed_;       // the two picture rows mixed, a picture column each
  std::vector<uint32_t> line_;        // the window row made
  // The window row in line_: its picture rows, their share, and the
  // stretches of it made.
  const uint32_t* madeA_ = nullptr;
  const uint32_t* madeB_ = nullptr;
  uint32_t madeWeight_ = 0;
  std::vector<std::pair<int, int>> made_;
};

// Halves the brightness of out[x0, x1), keeping alpha: a scan line's gap.
void darkenRow(std::span<uint32_t> out, uint32_t alpha, int x0, int x1);

}  // namespace host
