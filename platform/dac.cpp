/*
 * Collects colour components one at a time and stores an entry once its red, green and blue are
 * in.
 */
#include "platform/dac.h"

namespace vpc {

int Dac::writeData(uint8_t value) {
  latch_[component_] = uint8_t(value & 0x3F);
  if (++component_ < 3) return -1;
  component_ = 0;
  // The 8-bit index wraps, so entry 0 follows entry 255.
  const uint8_t entry = index_++;
  setEntry(entry, latch_[0], latch_[1], latch_[2]);
  return entry;
}

void Dac::setEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  r &= 0x3F;
  g &= 0x3F;
  b &= 0x3F;
  entries_[3 * index] = r;
  entries_[3 * index + 1] = g;
  entries_[3 * index + 2] = b;
  rgb_[index] = uint32_t(scale(r)) << 16 | uint32_t(scale(g)) << 8 | scale(b);
}

}  // namespace vpc
