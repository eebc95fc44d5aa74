// Where a screensaver draws: into a window another program made (as
// xscreensaver's hacks do), or on the whole screen in a window of its own;
// and what each of those means for the window.
#pragma once

#include <cstdint>
#include <string>

#include "host/process/environment.h"

namespace host {

struct Options;

enum class SaverMode { none, intoWindow, fullscreen };

inline constexpr uint64_t ROOT_WINDOW = 0;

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
};

constexpr SaverRules saverRules(SaverMode mode) {
  switch (mode) {
    case SaverMode::none: break;
    case SaverMode::intoWindow:
      return {.ownsWindow = false,
              .keysReachMachine = false,
              .sigtermIsSuccess = true,
              .titled = false,
              .endsWithShow = true};
    case SaverMode::fullscreen:
      return {.coversScreen = true,
              .anyInputEnds = true,
              .keysReachMachine = false,
              .sigtermIsSuccess = true,
              .endsWithShow = true};
  }
  return {};
}

struct SaverTarget {
  SaverMode mode = SaverMode::none;
  uint64_t window = ROOT_WINDOW;  // for intoWindow: the X window, or ROOT_WINDOW
  std::string error;              // a malformed XSCREENSAVER_WINDOW
};

// --window-id's window; else the one $XSCREENSAVER_WINDOW names, which is
// where xscreensaver has its hacks draw; else with --root the root window.
// --screensaver: a fullscreen window of its own.
SaverTarget saverTarget(const Options& options, const Environment& env = processEnvironment);

}  // namespace host
