// Where a screensaver draws on X: into a window another program made (as
// xscreensaver's hacks do), or on the whole screen in a window of its own.
#pragma once

#include <cstdint>
#include <string>

#include "host/live/saver_rules.h"
#include "host/process/environment.h"

namespace host {

struct Options;

inline constexpr uint64_t ROOT_WINDOW = 0;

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
