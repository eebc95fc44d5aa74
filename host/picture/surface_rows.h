// Picture rows into a 32-bit window surface: each window column takes the
// colour of its picture column.
#pragma once

#include <cstdint>
#include <span>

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

// Halves the brightness of out[x0, x1), keeping alpha: a scan line's gap.
void darkenRow(std::span<uint32_t> out, uint32_t alpha, int x0, int x1);

}  // namespace host
