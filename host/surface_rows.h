// Picture rows into a 32-bit window surface: each window column takes the
// colour of its picture column.
#pragma once

#include <cstdint>
#include <span>

namespace host {

// out[x] = src[columnOf[x]] | alpha for x in [x0, x1); with columnOf empty,
// out[x] = src[x] | alpha. The stores go past the cache where they can, since
// only the display server reads the surface again: call finishRows() before
// handing it over.
void copyRow(std::span<const uint32_t> src, std::span<const int> columnOf, uint32_t alpha, std::span<uint32_t> out,
             int x0, int x1);
void finishRows();

}  // namespace host
