// A rectangle of pixels, in a picture, a window or on a display.
#pragma once

namespace host {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

}  // namespace host
