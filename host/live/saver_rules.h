// The ways a window shows the show: in a window of its own, or as a
// screensaver, into a window another program made (xscreensaver's hacks,
// Windows' preview) or over the whole screen; and what each means for the
// window, on every system.
#pragma once

#include <chrono>
#include <optional>
#include <utility>

namespace host {

enum class SaverMode { none, intoWindow, fullscreen };

// What a mode means for the window, worked out once at start-up.
struct SaverRules {
  // The window is fishtank's own; else another program's (or the root),
  // drawn into as it is: its owner shows it, names it and takes its input.
  bool ownsWindow = true;
  bool coversScreen = false;      // fullscreen whatever the options say, no pointer shown
  bool anyInputEnds = false;      // a key, a click or a move of the pointer ends the run
  bool keysReachMachine = true;   // keys go to the virtual PC, and the host's keys work
  bool sigtermIsSuccess = false;  // SIGTERM is how a screensaver is told it is over: exit 0
  bool titled = true;             // the title tells the run's state
  bool endsWithShow = false;      // the show's end ends the run: nobody is there to press a key
  // While the show plays, the display is kept from blanking, as a video
  // player keeps it; a screensaver never keeps it, so that the display's
  // power saving and the screensaver's own end still come.
  bool keepsDisplayOn = true;
};

constexpr SaverRules saverRules(SaverMode mode) {
  switch (mode) {
    case SaverMode::none: break;
    case SaverMode::intoWindow:
      return {.ownsWindow = false,
              .keysReachMachine = false,
              .sigtermIsSuccess = true,
              .titled = false,
              .endsWithShow = true,
              .keepsDisplayOn = false};
    case SaverMode::fullscreen:
      return {.coversScreen = true,
              .anyInputEnds = true,
              .keysReachMachine = false,
              .sigtermIsSuccess = true,
              .endsWithShow = true,
              .keepsDisplayOn = false};
  }
  return {};
}

// Whether the display is kept on now: while the show plays in a mode that
// keeps it, not while it is paused, nor once the program has ended.
constexpr bool keepDisplayOn(const SaverRules& rules, bool paused, bool programEnded) {
  return rules.keepsDisplayOn && !paused && !programEnded;
}

// How far the pointer moves before it ends the fullscreen screensaver: a
// window that appears under the pointer is told where it is, which is no
// motion.
inline constexpr int SAVER_MOTION = 4;
// How long after its window is shown the fullscreen screensaver takes no
// input, as screen lockers do: the pointer's first reports as the window
// takes the screen, and a hand still on the mouse, do not end it.
inline constexpr std::chrono::milliseconds SAVER_GRACE{2000};

// Whether the user's input ends the run: in a screensaver that any input
// ends, once the grace after its window was shown is over.
class SaverInput {
 public:
  using Clock = std::chrono::steady_clock;

  SaverInput(const SaverRules& rules, std::chrono::milliseconds grace) : endsRun_(rules.anyInputEnds), grace_(grace) {}

  // The window's first picture is on the screen.
  void shown(Clock::time_point at) { shownAt_ = at; }
  // Whether a key or a click now ends the run.
  bool pressEnds(Clock::time_point now) const;
  // Whether the pointer, told to be at (x, y) now, has moved far enough to
  // end the run: from the last place told before the grace ended.
  bool moveEnds(int x, int y, Clock::time_point now);

 private:
  const bool endsRun_;
  const std::chrono::milliseconds grace_;
  std::optional<Clock::time_point> shownAt_;
  std::optional<std::pair<int, int>> pointer_;
};

}  // namespace host
