// Where a window of which size goes on a desktop: the largest whole scale
// of the 4:3 picture that fits, with the window's frame, placed inside the
// usable area. Both windows place themselves so.
#pragma once

#include <optional>
#include <string>

#include "host/picture/rect.h"

namespace host {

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
