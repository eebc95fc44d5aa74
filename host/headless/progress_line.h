// One self-updating line on a terminal that tells how a long headless run
// is going: the frame, frames a second, the time left when the end is known
// and what a recording has written so far.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct Progress {
  std::string_view label;          // what the run is doing, when it says
  uint64_t frame = 0;              // frames completed
  std::optional<uint64_t> frames;  // the run's length, when known
  double seconds = 0;              // wall time so far
  std::optional<uint64_t> bytes;   // the recording's size so far
};

// "frame 1200/3000, 850 frames/s, 2 s left, 4.2 MiB", after the label.
std::string progressText(const Progress& progress);

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a run goes before the line shows, and how often it changes.
  static constexpr Clock::duration QUIET = std::chrono::seconds(1);
  static constexpr Clock::duration EVERY = std::chrono::milliseconds(250);

  // Writes on `fd` only when it is a terminal. `bytes` tells the size of the
  // recording, or nothing; `label` comes first on the line.
  ProgressLine(int fd, std::optional<uint64_t> frames, std::function<std::optional<uint64_t>()> bytes,
               std::string label = {});
  ~ProgressLine() { finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // At the start of a frame, `completed` frames done; redraws the line when
  // its time has come.
  void frameBegins(uint64_t completed) {
    completed_ = completed;
    if (terminal_ && Clock::now() >= next_) draw();
  }
  // Takes the line off the screen, for other output; it returns with the
  // next redraw.
  void clear();
  // The last figures, and the line is ended, if it was shown. Safe to call
  // more than once.
  void finish();
  // Takes the line off the screen for good, for a line that follows.
  void drop() {
    clear();
    terminal_ = false;
  }

 private:
  void draw();
  void write(const std::string& text);

  int fd_;
  bool terminal_;
  std::optional<uint64_t> frames_;
  std::function<std::optional<uint64_t>()> bytes_;
  std::string label_;
  Clock::time_point start_;
  Clock::time_point next_;
  uint64_t completed_ = 0;
  size_t shown_ = 0;  // the length of the text on the screen
  bool drawn_ = false;
};

}  // namespace host
