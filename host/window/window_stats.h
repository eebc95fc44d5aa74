// The window's figures for --stats: pacing, how much of the picture changed,
// how soon it was first shown, and the process's CPU.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "host/picture/frame_changes.h"
#include "host/run/pacer.h"

namespace host {

class WindowStats {
 public:
  using Clock = std::chrono::steady_clock;

  // A frame the presenter took in, with what changed in it.
  void takenIn(const FrameView& frame);
  // A frame shown; the first one counts for the start-up figure.
  void presented(Clock::time_point when);
  uint64_t presentedFrames() const { return presented_; }

  // One line on stderr; `processStart` is when the process began.
  void print(const PacingStats& pacing, Clock::time_point processStart, const std::string& renderer) const;

 private:
  uint64_t presented_ = 0;
  uint64_t changedBlocks_ = 0;  // over all frames taken in
  uint64_t blocks_ = 0;
  Clock::time_point firstShown_{};
};

// Frames shown a second, for --fps: counted over each whole second of the
// wall clock from the first frame.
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
