#include "host/window/window_visual.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace host {
namespace {

// The least depth the presenters write: 15 and 16 bits a pixel work, 8 do not.
constexpr int LEAST_DEPTH = 15;

const char* className(int c) {
  switch (c) {
    case StaticGray: return "StaticGray";
    case GrayScale: return "GrayScale";
    case StaticColor: return "StaticColor";
    case PseudoColor: return "PseudoColor";
    case TrueColor: return "TrueColor";
    case DirectColor: return "DirectColor";
    default: return "unknown";
  }
}

}  // namespace

std::string undrawableVisual(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    XWindowAttributes a{};
    // A window that has gone meanwhile is no reason to refuse: its end ends
    // the run.
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) == 0 || a.visual == nullptr) return "";
    const int c = a.visual->c_class;
    // 30 bits are drawn only as 10 a channel, red highest.
    const bool tenBits =
        a.visual->red_mask == 0x3FF00000 && a.visual->green_mask == 0xFFC00 && a.visual->blue_mask == 0x3FF;
    if (a.depth >= LEAST_DEPTH && (a.depth != 30 || tenBits) && (c == TrueColor || c == DirectColor)) return "";
    char text[160];
    std::snprintf(text, sizeof text, "the X visual of window 0x%lx is %d-bit %s",
                  static_cast<unsigned long>(info.info.x11.window), a.depth, className(c));
    return text;
  }
  const Uint32 format = SDL_GetWindowPixelFormat(window);
  if (format == SDL_PIXELFORMAT_UNKNOWN ||
      (!SDL_ISPIXELFORMAT_INDEXED(format) && SDL_BITSPERPIXEL(format) >= LEAST_DEPTH))
    return "";
  return std::string("the window's pixel format is ") + SDL_GetPixelFormatName(format);
}

}  // namespace host
