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
  // A display frame of mode 0x13: 800 dots by 449 lines.
  constexpr uint64_t FRAME = vpc::UNITS_PER_DOT_MODE13 * 800 * 449;
  const vpc::Ticks ready = vpc::Ticks(uint64_t(since.count())) * vpc::UNITS_PER_MICROSECOND / 1000;
  // A frame ready before the last one's time was up takes over from there.
  const vpc::Ticks from = ready > shownUntil_ ? ready : shownUntil_;
  shownUntil_ = from + FRAME;
  bool shown = false;
  refreshes_.refreshesOf(from, shownUntil_, [&shown](double) { shown = true; });
  return shown;
}

}  // namespace host
