// Programmable interval timer, channel 0 (ports 0x40 and 0x43).
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace vpc {

inline constexpr uint16_t PIT_CHANNEL0_PORT = 0x40;
inline constexpr uint16_t PIT_CONTROL_PORT = 0x43;

class Pit {
 public:
  // Control byte to port 0x43. Only channel 0 with low-then-high access is
  // modelled (0x36 and its mode variants); other bytes are ignored.
  void writeControl(uint8_t value);
  // A byte to port 0x40 at time `now`. The second byte of a divisor loads
  // the counter and restarts the period there.
  void writeData(uint8_t value, Ticks now);

  // Output goes high (an IRQ 0 edge) once per period after the last load.
  Ticks nextFire() const { return nextFire_; }
  void fired() { nextFire_ += period(); }

  uint32_t divisor() const { return divisor_ == 0 ? 0x10000u : divisor_; }
  Ticks period() const { return Ticks(divisor()) * UNITS_PER_PIT_CLOCK; }

 private:
  uint16_t divisor_ = 0;  // 0 means 65536, the BIOS default
  uint8_t lowByte_ = 0;
  bool expectHigh_ = false;
  Ticks nextFire_ = Ticks(0x10000) * UNITS_PER_PIT_CLOCK;
};

}  // namespace vpc
