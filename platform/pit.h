// Programmable interval timer, channel 0 (ports 0x40 and 0x43).
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace vpc {

inline constexpr uint16_t PIT_CHANNEL0_PORT = 0x40;
inline constexpr uint16_t PIT_CONTROL_PORT = 0x43;

// Its instants are counts of units from a reference instant that its owner
// keeps (the start of the display frame) and moves on with rebase().
class Pit {
 public:
  // Control byte to port 0x43. Only channel 0 with low-then-high access is
  // modelled (0x36 and its mode variants); other bytes are ignored.
  void writeControl(uint8_t value);
  // A byte to port 0x40 at instant `now`. The second byte of a divisor loads
  // the counter and restarts the period there.
  void writeData(uint8_t value, uint64_t now);

  // Output goes high (an IRQ 0 edge) once per period after the last load.
  uint64_t nextFire() const { return nextFire_; }
  void fired() { nextFire_ += period_; }
  // The reference instant moves `by` units later.
  void rebase(uint64_t by) { nextFire_ -= by; }

  uint32_t divisor() const { return divisor_ == 0 ? 0x10000u : divisor_; }
  // At most 65,536 timer clocks, about 55 ms.
  uint64_t period() const { return period_; }

 private:
  static constexpr uint64_t periodOf(uint32_t divisor) { return divisor * UNITS_PER_PIT_CLOCK; }

  uint16_t divisor_ = 0;  // 0 means 65536, the BIOS default
  uint8_t lowByte_ = 0;
  bool expectHigh_ = false;
  uint64_t period_ = periodOf(0x10000);
  uint64_t nextFire_ = period_;
};

}  // namespace vpc
