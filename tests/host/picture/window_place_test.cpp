// Where the window goes: the largest whole scale whose window, with the
// window manager's frame, fits the desktop's usable area, placed inside it.
#include "host/picture/window_place.h"

#include <gtest/gtest.h>

namespace {

using host::Decorations;
using host::Rect;

TEST(HostPictureWindowPlace, TheLargestScaleThatFitsWithItsFrame) {
  const Decorations none{}, titled{30, 1, 1, 1};
  const struct {
    Rect usable;
    Decorations frame;
    std::optional<int> wanted;
    int scale, x, y;
    bool note;
  } cases[] = {
      // 1080p under a 30-pixel panel: scale 2, which nine tenths of it missed.
      {{0, 30, 1920, 1050}, titled, {}, 2, 320, 89, false},
      {{0, 0, 1366, 740}, titled, {}, 1, 363, 144, false},
      {{0, 0, 3840, 2112}, titled, {}, 4, 640, 110, false},
      // Exactly the size of the area: it fits without a frame, not with one.
      {{0, 0, 1280, 1024}, none, {}, 2, 0, 32, false},
      {{0, 0, 1280, 1024}, titled, {}, 1, 320, 286, false},
      // Asked for: taken where it fits, else the largest that does, and said.
      {{0, 30, 1920, 1050}, titled, 1, 1, 640, 329, false},
      {{0, 30, 1920, 1050}, titled, 3, 2, 320, 89, true},
      // Smaller than scale 1: at the area's corner, the title bar inside it.
      {{100, 50, 600, 400}, titled, {}, 1, 101, 80, false},
  };
  for (const auto& c : cases) {
    const host::Placement p = host::placeWindow(c.usable, c.frame, c.wanted);
    SCOPED_TRACE(std::to_string(c.usable.w) + "x" + std::to_string(c.usable.h) + " wanted " +
                 std::to_string(c.wanted.value_or(0)));
    EXPECT_EQ(p.scale, c.scale);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(!p.note.empty(), c.note) << p.note;
  }
  EXPECT_EQ(
      host::placeWindow({0, 30, 1920, 1050}, titled, 3).note,
      "--scale 3 (1920x1440) does not fit the desktop's usable 1920x1050 with the window's frame; using --scale 2");
}

}  // namespace
