// The window's pixels in a shared memory segment of the X server's
// (MIT-SHM). Each update's rectangles are sent without waiting; the server's
// completion event for the last of them arrives among the window's events,
// and the pixels are written again only once it has.
#pragma once

#include <memory>

#include "host/window/window_pixels.h"

namespace host {

// nullptr when the window is not on a local X server with the extension, or
// its visual is not 24-bit 0xRRGGBB (TrueColor, or DirectColor as Xvfb's) in
// 32-bit pixels.
std::unique_ptr<WindowPixels> x11ShmPixels(SDL_Window* window);

}  // namespace host
