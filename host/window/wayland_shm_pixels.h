// The window's pixels in shared memory buffers of a Wayland compositor
// (wl_shm), attached to the window's surface. SDL's Wayland driver has no
// window surface of its own drawn by the CPU (it would draw through a GL
// renderer, which without a GPU costs many times more).
#pragma once

#include <memory>

#include "host/window/window_pixels.h"

namespace host {

// nullptr when the window is not on Wayland, or the compositor has no
// shared memory buffers of 32-bit XRGB pixels.
std::unique_ptr<WindowPixels> waylandShmPixels(SDL_Window* window);

}  // namespace host
