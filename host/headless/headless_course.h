// The course of a headless run, shared by the run and by a look at the show
// before it: a new machine runs the program and then the DOS prompt, to the
// end the options give (the frame limit, the program's end and the hold of its
// last screen), and stops early on a signal or when the frames' taker says so.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/virtual_pc.h"

namespace host {

struct Options;

// Where a headless run's frames go.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // What to capture of frame n, which ends at virtual time `ends`.
  virtual vpc::Capture wanted(uint64_t n, vpc::Ticks ends) = 0;
  virtual void frameScanned(const vpc::FrameImage& image) = 0;
  // True once the run must stop: something failed, or the sink has seen
  // all it needs.
  virtual bool stops() = 0;
};

struct CourseEnd {
  int code = 0;         // the program's exit code, or that of what stopped the run
  uint64_t frames = 0;  // display frames completed
  vpc::Ticks virtualTime = 0;
};

// Runs the options' course on a machine made with `config`; `frameBegins`
// hears of each frame's start, with the number of frames completed. A sink
// that stops the run gives EXIT_OUTPUT_FAILED, a signal its shell code.
CourseEnd runCourse(const Options& options, const vpc::MachineConfig& config, FrameSink& sink,
                    const std::function<void(uint64_t)>& frameBegins = {});

}  // namespace host
