#include "host/window/window_display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/window/wayland_probe.h"

namespace host {
namespace {

std::string variable(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

}  // namespace

std::string connectDisplay() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The display may blank unless the window asks it not to, and asks as
  // fishtank (window.cpp): SDL's default keeps it on for every window, a
  // screensaver's too, as "My SDL application".
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "fishtank");
  SDL_SetHint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, "Playing the show");
  // A driver asked for by name is taken as it is, even one that shows nothing.
  if (std::getenv("SDL_VIDEODRIVER") != nullptr)
    return SDL_Init(SDL_INIT_VIDEO) == 0 ? "" : std::string("no display: ") + SDL_GetError();
  const std::string x = variable("DISPLAY"), wayland = variable("WAYLAND_DISPLAY");
  if (x.empty() && wayland.empty()) return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  // Only the displays named, Wayland's first: SDL would otherwise fall back
  // to drivers that show nothing, and say only that.
  std::string drivers = x.empty() ? "wayland" : wayland.empty() ? "x11" : "wayland,x11";
  const std::string waylandNamed = "the Wayland display \"" + wayland + "\" named by WAYLAND_DISPLAY";
  if (const std::string lacks = wayland.empty() ? "" : waylandLacks(); !lacks.empty()) {
    if (x.empty()) return "cannot use " + waylandNamed + ": " + lacks;
    std::fprintf(stderr, "fishtank: cannot use %s: %s; showing on the X display \"%s\" instead\n", waylandNamed.c_str(),
                 lacks.c_str(), x.c_str());
    drivers = "x11";
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    if (drivers == "wayland,x11" && std::string_view(SDL_GetCurrentVideoDriver()) != "wayland")
      std::fprintf(stderr, "fishtank: cannot use %s; showing on the X display \"%s\" instead\n", waylandNamed.c_str(),
                   x.c_str());
    return "";
  }
  std::string named;
  if (!x.empty()) named = "the X display \"" + x + "\" named by DISPLAY";
  if (!wayland.empty())
    named += (named.empty() ? "" : " nor to ") + ("the Wayland display \"" + wayland + "\" named by WAYLAND_DISPLAY");
  return "cannot connect to " + named;
}

}  // namespace host
