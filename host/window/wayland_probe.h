// Whether a Wayland compositor has what the window needs, asked before SDL
// is started on it: SDL's Wayland driver does not survive a compositor
// without a seat (weston's headless backend has none).
#pragma once

#include <string>

namespace host {

// Empty when the compositor that WAYLAND_DISPLAY names has a seat, a shell
// for windows (xdg_wm_base) and shared memory buffers; else what it lacks
// or why it cannot be reached, in words for one line.
std::string waylandLacks();

}  // namespace host
