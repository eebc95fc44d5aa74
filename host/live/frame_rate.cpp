/*
 * Counts frames against the times the caller passes in and gives a rate only on the call that
 * completes a second or more.
 */
#include "host/live/frame_rate.h"

#include <cstdio>

namespace host {

std::optional<double> FrameRate::shown(Clock::time_point when) {
  // The first frame starts the clock and is not counted, so frames at 0, 0.5 and 1 s give 2.0.
  if (!started_) {
    started_ = true;
    since_ = when;
    return std::nullopt;
  }
  ++frames_;
  const Clock::duration elapsed = when - since_;
  if (elapsed < std::chrono::seconds(1)) return std::nullopt;
  const double rate = double(frames_) / std::chrono::duration<double>(elapsed).count();
  since_ = when;
  frames_ = 0;
  return rate;
}

std::string FrameRate::text(double rate) {
  char line[48];
  std::snprintf(line, sizeof line, "%.1f frames a second", rate);
  return line;
}

}  // namespace host
