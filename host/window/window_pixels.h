// The window's own pixels, drawn by the CPU, and how they reach the display.
#pragma once

#include <SDL.h>

#include <memory>
#include <span>

namespace host {

class WindowPixels {
 public:
  virtual ~WindowPixels() = default;
  // The pixels at the window's present size, or nullptr (SDL_GetError says
  // why). Another surface when the size changed; the one before is gone.
  // Once it returns, what was sent before has reached the display and the
  // pixels may be written.
  virtual SDL_Surface* surface() = 0;
  // Sends the whole surface, or these rectangles of it, to the display.
  virtual void show() = 0;
  virtual void show(std::span<const SDL_Rect> rects) = 0;
};

// On X with shared memory, a segment the server reads the rectangles from
// without the client waiting for it: one wake-up a frame fewer than SDL's
// window surface, which waits for the server after each update. On Wayland,
// the compositor's shared memory buffers. Elsewhere, SDL's window surface.
std::unique_ptr<WindowPixels> windowPixels(SDL_Window* window);

}  // namespace host
