/*
 * Takes the largest whole scale that fits inside the window's frame, or a smaller one asked for,
 * then centres window and frame together in the usable area.
 */
#include "host/picture/window_place.h"

#include <algorithm>

#include "host/picture/scaling.h"

namespace host {

Placement placeWindow(const Rect& usable, const Decorations& d, std::optional<int> wanted) {
  const int roomW = usable.w - d.left - d.right, roomH = usable.h - d.top - d.bottom;
  // The tighter direction decides: 1920x1040 under a 30-pixel title bar leaves 1920x1010, so
  // min(3, 2) gives 2; too small a desktop still gets 1.
  const int fitting = std::max(1, std::min(roomW / BASE_WIDTH, roomH / BASE_HEIGHT));
  Placement p;
  p.scale = wanted.value_or(fitting);
  if (p.scale > fitting) {
    p.note = "--scale " + std::to_string(p.scale) + " (" + std::to_string(BASE_WIDTH * p.scale) + "x" +
             std::to_string(BASE_HEIGHT * p.scale) + ") does not fit the desktop's usable " + std::to_string(usable.w) +
             "x" + std::to_string(usable.h) +
             (d.top + d.bottom + d.left + d.right > 0 ? " with the window's frame" : "") + "; using --scale " +
             std::to_string(fitting);
    p.scale = fitting;
  }
  const int outerW = BASE_WIDTH * p.scale + d.left + d.right, outerH = BASE_HEIGHT * p.scale + d.top + d.bottom;
  // Never left of or above the area, so that the title bar stays reachable.
  p.x = usable.x + std::max(0, (usable.w - outerW) / 2) + d.left;
  // In that example (1040 - 990) / 2 + 30 = 55, the top of the inside.
  p.y = usable.y + std::max(0, (usable.h - outerH) / 2) + d.top;
  return p;
}

}  // namespace host
