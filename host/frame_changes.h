// Which parts of a picture changed from one frame to the next. A row is cut
// into ROW_BLOCKS blocks of equal width (40 pixels at 640, 45 at 720); each
// changed block sets its bit.
#pragma once

#include <cstdint>

namespace host {

inline constexpr int ROW_BLOCKS = 16;
using BlockMask = uint16_t;
inline constexpr BlockMask ALL_BLOCKS = 0xFFFF;

// The blocks in which the rows differ. `width` is a multiple of ROW_BLOCKS.
BlockMask changedBlocks(const uint32_t* now, const uint32_t* was, int width);

// Copies the blocks of `mask` from one row to another.
void copyBlocks(const uint32_t* from, uint32_t* to, int width, BlockMask mask);

}  // namespace host
