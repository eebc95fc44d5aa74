#include "platform/pit.h"

namespace vpc {

void Pit::writeControl(uint8_t value) {
  // Channel 0 (bits 7..6 = 0) with access mode low/high (bits 5..4 = 3).
  if ((value & 0xF0) == 0x30) expectHigh_ = false;
}

void Pit::writeData(uint8_t value, uint64_t now) {
  if (!expectHigh_) {
    lowByte_ = value;
    expectHigh_ = true;
    return;
  }
  expectHigh_ = false;
  divisor_ = uint16_t(lowByte_ | (value << 8));
  period_ = periodOf(divisor());
  nextFire_ = now + period_;
}

}  // namespace vpc
