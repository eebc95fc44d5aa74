#include "host/frame_changes.h"

#include <algorithm>

namespace host {

BlockMask changedBlocks(const uint32_t* now, const uint32_t* was, int width) {
  const int w = width / ROW_BLOCKS;
  BlockMask mask = 0;
  for (int b = 0; b < ROW_BLOCKS; ++b) {
    // No early exit: the loop runs on vector units, and most rows are equal.
    uint32_t difference = 0;
    for (int x = b * w; x < (b + 1) * w; ++x) difference |= now[x] ^ was[x];
    if (difference != 0) mask = BlockMask(mask | 1u << b);
  }
  return mask;
}

void copyBlocks(const uint32_t* from, uint32_t* to, int width, BlockMask mask) {
  const int w = width / ROW_BLOCKS;
  for (int b = 0; b < ROW_BLOCKS; ++b) {
    if ((mask >> b & 1) == 0) continue;
    int end = b + 1;  // neighbouring blocks in one copy
    while (end < ROW_BLOCKS && (mask >> end & 1) != 0) ++end;
    std::copy(from + b * w, from + end * w, to + b * w);
    b = end - 1;
  }
}

}  // namespace host
