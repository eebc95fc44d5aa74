// The program's last screen, held for a while in virtual time once the
// program has ended, so that it can be read: by a person at the window, or
// in what a run records.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace host {

class FinalHold {
 public:
  // Held `seconds`, or with none until something else ends the run.
  explicit FinalHold(std::optional<uint64_t> seconds) : seconds_(seconds) {}

  // Asked at each frame's start once the program has ended: whether the
  // screen has been held long enough. The hold starts at the first asking.
  bool over(vpc::Ticks now) {
    if (!seconds_) return false;
    if (!ends_) ends_ = now + vpc::Ticks(*seconds_) * vpc::UNITS_PER_SECOND;
    return now >= *ends_;
  }

 private:
  std::optional<uint64_t> seconds_;
  std::optional<vpc::Ticks> ends_;
};

}  // namespace host
