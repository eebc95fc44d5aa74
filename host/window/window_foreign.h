// A window of another program's, to draw into: the one xscreensaver made
// for its hack, one named by id, or the root window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace host {

// The window's X id, ROOT_WINDOW (0) meaning the root window; an error line
// when there is no such window on the display, or it is one that takes input
// only.
struct ForeignWindow {
  uint64_t id = 0;
  std::string error;
};
// Once it is found, an X error no longer ends the process: one about the
// window tells that it is gone. Called before SDL starts on the display.
ForeignWindow findForeignWindow(uint64_t id);

// SDL's window over it, told of its new sizes as it is resized; null with
// SDL's error, or with foreignWindowGone() when the window went meanwhile.
// SDL leaves the window itself alone when it lets go of it.
SDL_Window* adoptForeignWindow(uint64_t id);

// Whether the adopted window is gone (its owner destroyed it), which ends
// the run as the screensaver's end: told by the event, or by a request on
// the window that failed.
bool foreignWindowGone(const SDL_Event& e);
bool foreignWindowGone();

}  // namespace host
