#include "host/window/window_pixels.h"

#include "host/window/wayland_shm_pixels.h"
#include "host/window/x11_shm_pixels.h"

namespace host {
namespace {

class SdlSurfacePixels : public WindowPixels {
 public:
  explicit SdlSurfacePixels(SDL_Window* window) : window_(window) {
    // Drawn by the CPU into the window's own pixels, which SDL must not turn
    // into a renderer of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  SDL_Surface* surface() override { return SDL_GetWindowSurface(window_); }
  void show() override { SDL_UpdateWindowSurface(window_); }
  void show(std::span<const SDL_Rect> rects) override {
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
  }

 private:
  SDL_Window* window_;
};

}  // namespace

std::unique_ptr<WindowPixels> windowPixels(SDL_Window* window) {
  if (std::unique_ptr<WindowPixels> shm = x11ShmPixels(window)) return shm;
  if (std::unique_ptr<WindowPixels> shm = waylandShmPixels(window)) return shm;
  return std::make_unique<SdlSurfacePixels>(window);
}

}  // namespace host
