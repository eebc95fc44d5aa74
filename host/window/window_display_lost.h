// The window's display connection going away (the X server ended or
// crashed): Xlib then ends the process at once, with the recording and the
// captures unfinished, unless the program is told first.
#pragma once

#include <functional>

namespace host {

// Calls `lost` when the connection to the X display breaks. It runs on the
// thread that was using the display, must never return, and must not use
// the display again: it finishes what the run writes and ends the process.
// Does nothing where the window is not on X.
void onDisplayLost(std::function<void()> lost);

}  // namespace host
