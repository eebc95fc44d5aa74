// The least a window of fishtank's kind can cost on this machine: an SDL
// window that wakes at the display frame rate, handles its events and shows a
// strip of changed pixels each frame, through the same software surface
// fishtank uses without a GPU. Measured beside fishtank on the same machine, it
// separates fishtank's own work from what the machine charges for waking up
// and what SDL and the display server cost. tools/window_cpu.sh runs both.
//
//   window_floor [sleep|events|strip|shm|full]
//
//   sleep   the window open, nothing done at the wake-ups
//   events  the window's events handled at each wake-up
//   strip   and a 640x20 strip redrawn and shown each frame (the default),
//           through SDL's window surface, which waits for the display server
//           after each update: two wake-ups a frame
//   shm     the same strip sent as fishtank's window sends its pictures
//           (host/window/window_pixels.h), without that wait: one wake-up
//   full    and the whole 640x480 window redrawn and shown each frame
//
// It runs until the window is closed or it gets SIGINT or SIGTERM.
#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "host/window/window_pixels.h"

namespace {

enum class Work { sleep, events, strip, shm, full };

volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

bool parse(const char* arg, Work& work) {
  const std::string a = arg;
  if (a == "sleep")
    work = Work::sleep;
  else if (a == "events")
    work = Work::events;
  else if (a == "strip")
    work = Work::strip;
  else if (a == "shm")
    work = Work::shm;
  else if (a == "full")
    work = Work::full;
  else
    return false;
  return true;
}

// Fills rows [0, rows) of the surface with a colour that changes every frame.
void paint(SDL_Surface* surface, int rows, uint32_t frame) {
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (int y = 0; y < rows && y < surface->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x) row[x] = (frame * 2654435761u + uint32_t(x)) & 0xFFFFFF;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

}  // namespace

int main(int argc, char** argv) {
  Work work = Work::strip;
  if (argc > 2 || (argc == 2 && !parse(argv[1], work))) {
    std::fprintf(stderr, "usage: window_floor [sleep|events|strip|shm|full]\n");
    return 2;
  }
  // Our own handlers: SDL's would need its events pumped to be seen.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window_floor: no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the surface path, as fishtank takes without a GPU
  SDL_Window* window = SDL_CreateWindow("window_floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
  if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
    std::fprintf(stderr, "window_floor: no window: %s\n", SDL_GetError());
    return 1;
  }
  std::unique_ptr<host::WindowPixels> pixels;
  if (work == Work::shm) pixels = host::windowPixels(window);
  // 25.175 MHz / (800 x 449) dots: the display frame rate of mode 0x13.
  const auto period = std::chrono::nanoseconds(int64_t(800) * 449 * 1'000'000'000 / 25'175'000);
  auto next = std::chrono::steady_clock::now();
  for (uint32_t frame = 0; stopRequested == 0; ++frame) {
    next += period;
    std::this_thread::sleep_until(next);
    if (work == Work::sleep) continue;
    SDL_PumpEvents();
    SDL_Event e;
    bool quit = false;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) quit = quit || e.type == SDL_QUIT;
    if (quit) break;
    SDL_Surface* surface = pixels ? pixels->surface() : SDL_GetWindowSurface(window);
    if (surface == nullptr || work == Work::events) continue;
    if (pixels) {
      paint(surface, 20, frame);
      const SDL_Rect strip{0, 0, surface->w, 20};
      pixels->show(std::span<const SDL_Rect>(&strip, 1));
    } else if (work == Work::full) {
      paint(surface, surface->h, frame);
      SDL_UpdateWindowSurface(window);
    } else {
      paint(surface, 20, frame);
      const SDL_Rect strip{0, 0, surface->w, 20};
      SDL_UpdateWindowSurfaceRects(window, &strip, 1);
    }
  }
  pixels.reset();
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
