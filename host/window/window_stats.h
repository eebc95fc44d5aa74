// The window's figures for --stats: pacing, how much of the picture changed,
// how soon it was first shown, and the process's CPU.
#pragma once

#include <chrono>
#include <cstdint>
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

}  // namespace host
