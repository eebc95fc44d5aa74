// The window's pixels in a shared memory segment of the X server's
// (MIT-SHM). Each update's rectangles are sent without waiting; the server's
// completion event for the last of them arrives among the window's events,
// and the pixels are written again only once it has.
#pragma once

#include <memory>

#include "host/window/window_pixels.h"

namespace host {

// For a visual of 24-bit 0xRRGGBB or 30-bit 0x3FF00000/0xFFC00/0x3FF
// (TrueColor, or DirectColor as Xvfb's) in 32-bit pixels. When a segment of
// a new size cannot be made, the pixels are sent over the connection from
// then on, which is said once. nullptr for other visuals, and for 24-bit
// ones on a server that cannot share memory with us (SDL's surface draws
// those); 30-bit ones are then sent over the connection.
std::unique_ptr<WindowPixels> x11ShmPixels(SDL_Window* window);

}  // namespace host
