// The window's title: the program's name, whether the show is paused, and
// for a few seconds what the last host key did.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

class WindowTitle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds NOTE_TIME{4};

  void paused(std::optional<uint64_t> frame) { paused_ = frame; }
  // Shown beside the name from `now` for `time`, in place of any other note.
  void note(std::string text, Clock::time_point now, Clock::duration time = NOTE_TIME);
  // Takes the note down if it is this one and still shown; whether it was.
  bool withdraw(const std::string& text, Clock::time_point now);
  // The title as it reads at `now`: "fishtank - paused at frame 520 - saved ...".
  std::string text(Clock::time_point now) const;

 private:
  std::optional<uint64_t> paused_;
  std::string note_;
  Clock::time_point noteEnds_{};
};

}  // namespace host
