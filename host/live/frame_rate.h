// Frames shown a second, for --fps: what both windows draw at the top left
// of the picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

// Counted over each whole second of the wall clock from the first frame.
class FrameRate {
 public:
  using Clock = std::chrono::steady_clock;

  // A frame shown at `when`; once a second has passed since the count began,
  // the frames a second over it, and the count begins again.
  std::optional<double> shown(Clock::time_point when);

  // As the window says it: "70.1 frames a second".
  static std::string text(double rate);

 private:
  Clock::time_point since_{};
  uint64_t frames_ = 0;
  bool started_ = false;
};

}  // namespace host
