// When the aquarium begins, for the hints that belong to it: the program
// puts its own timer handler in place as it sets up the scene (the one that
// paints the raster bars), and the first display frame that starts with it
// there is the aquarium's first.
#pragma once

#include <optional>

#include "platform/virtual_pc.h"

namespace host {

class AquariumStart {
 public:
  // At each display frame's start: whether this one is the aquarium's first.
  bool frameBegins(const vpc::VirtualPc& pc) {
    const pc::InterruptHandler timer = pc.vector(TIMER_VECTOR);
    if (!systemTimer_) systemTimer_ = timer;  // the BIOS's, before the program runs
    if (begun_ || timer == *systemTimer_) return false;
    begun_ = true;
    return true;
  }

 private:
  static constexpr uint8_t TIMER_VECTOR = 0x08;
  std::optional<pc::InterruptHandler> systemTimer_;
  bool begun_ = false;
};

}  // namespace host
