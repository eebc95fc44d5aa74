/*
 * Converts virtual time to wall-clock deadlines and picks the frames a slower display shows.
 */
#include "host/run/pacer.h"

namespace host {

int64_t virtualNanoseconds(vpc::Ticks t) { return int64_t(t * 1'000'000'000u / vpc::UNITS_PER_SECOND); }

Pacer::Clock::time_point Pacer::deadline(vpc::Ticks t, Clock::time_point now) {
  Clock::time_point due = start_ + std::chrono::nanoseconds(virtualNanoseconds(t));
  // A frame 300 ms late moves the start 300 ms on, so later deadlines shift with it.
  if (now - due > MAX_LAG) {
    start_ += now - due;
    due = now;
  }
  return due;
}

bool DisplaySlots::due(std::chrono::nanoseconds since) {
  if (hz_ <= 0) return true;
  const auto slot = int64_t(std::chrono::duration<double>(since).count() * hz_);
  if (slot == last_) return false;
  last_ = slot;
  return true;
}

}  // namespace host
