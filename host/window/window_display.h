// The display the window goes on: connecting to it, and where a window of
// which size fits on it.
#pragma once

#include <optional>
#include <string>

#include "host/picture/rect.h"
#include "host/picture/scaling.h"

namespace host {

// Starts SDL's video on the display the environment names. Empty once it is
// up, else why no window can be shown, in words for one line ("cannot
// connect to the X display \":9\" named by DISPLAY").
std::string connectDisplay();

// What a window manager draws around a window, in pixels.
struct Decorations {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// A window of `scale` times 640x480, at (x, y) (its inside).
struct Placement {
  int scale = 1;
  int x = 0, y = 0;
  std::string note;  // why the scale asked for is not the one taken; empty when it is
};

// The largest whole scale whose window, decorations included, fits the
// usable area (at least 1), or the one asked for if it fits; centred there
// with its title bar inside it.
Placement placeWindow(const Rect& usable, const Decorations& decorations, std::optional<int> wanted);

}  // namespace host
