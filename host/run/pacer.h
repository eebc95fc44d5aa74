// Real-time pacing: each display frame starts when its virtual time is due
// on the wall clock.
#pragma once

#include <chrono>
#include <cstdint>

#include "host/run/refresh_instants.h"
#include "platform/clock.h"

namespace host {

// Virtual time as nanoseconds, rounded down; exact for any run shorter than
// millions of years.
int64_t virtualNanoseconds(vpc::Ticks t);

// Wall-clock deadlines for virtual instants. The deadline of a virtual time
// is the start plus that time, so errors never accumulate; after a stall
// (a suspended laptop, a debugger) the start moves on instead of the machine
// racing to catch up.
class Pacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds MAX_LAG{250};

  explicit Pacer(Clock::time_point start = Clock::now()) : start_(start) {}

  // When virtual time t is due; `now` is the present wall-clock time.
  Clock::time_point deadline(vpc::Ticks t, Clock::time_point now);
  // Virtual time stood still (a pause): t is due now, and what follows from it.
  void restart(vpc::Ticks t, Clock::time_point now) { start_ = now - std::chrono::nanoseconds(virtualNanoseconds(t)); }

 private:
  Clock::time_point start_;
};

// How closely frame starts met their deadlines, in nanoseconds.
struct PacingStats {
  uint64_t frames = 0;
  int64_t lateSum = 0;
  int64_t lateSquares = 0;  // in microseconds squared
  int64_t lateMax = 0;
};

// Which frames a display that refreshes more slowly than the machine shows:
// those that a refresh finds as the newest, by the same choice a recording
// at another rate makes (RefreshInstants), each frame taken to last one
// display frame from when it is ready. On a 60 Hz display one frame in
// seven is left out, evenly spread. With the rate unknown (0) or as fast as
// the machine, every frame is shown.
class DisplaySlots {
 public:
  explicit DisplaySlots(int hz) : hz_(hz), refreshes_({uint64_t(hz > 0 ? hz : 0), 1}) {}
  // Whether to show a frame that is ready `since` after the start.
  bool due(std::chrono::nanoseconds since);

 private:
  int hz_;
  RefreshInstants refreshes_;
  vpc::Ticks shownUntil_ = 0;  // the end of the last frame's time on the screen
};

}  // namespace host
