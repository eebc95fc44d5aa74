#include "host/window/window_foreign.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

std::atomic<unsigned long> g_adopted{0};
std::atomic<bool> g_gone{false};
std::atomic<bool> g_lookupFailed{false};

// Xlib's own handler ends the process, with lines of its own, on any error.
// A request on the adopted window that fails means that it is gone, which
// ends the run.
int noteError(Display*, XErrorEvent* e) {
  if (e->resourceid == g_adopted.load() && g_adopted.load() != 0) g_gone = true;
  g_lookupFailed = true;
  return 0;
}

std::string hex(uint64_t id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
  return text;
}

}  // namespace

ForeignWindow findForeignWindow(uint64_t id) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* x = std::getenv("DISPLAY");
    if (x == nullptr || *x == '\0')
      return {0,
              std::getenv("WAYLAND_DISPLAY") != nullptr
                  ? "no X display (DISPLAY is not set): another program's window is an X window, and Wayland lets no "
                    "program draw into another's; on Wayland, --screensaver is the screensaver"
                  : "no X display (DISPLAY is not set)"};
    return {0, std::string("cannot connect to the X display \"") + x + "\" named by DISPLAY"};
  }
  if (id == 0) id = DefaultRootWindow(display);
  // From the first request on the window to the end of the process: its
  // owner may destroy it at any moment, even while SDL takes it over or lets
  // go of it. Installed before SDL starts on the display, this is the handler
  // that SDL passes on the errors to and puts back when it ends.
  XErrorHandler previous = XSetErrorHandler(noteError);
  g_adopted = static_cast<unsigned long>(id);
  g_lookupFailed = false;
  XWindowAttributes a{};
  const bool found = XGetWindowAttributes(display, Window(id), &a) != 0 && !g_lookupFailed;
  XCloseDisplay(display);
  if (!found) {
    XSetErrorHandler(previous);
    return {0, "no X window " + hex(id) + " on this display"};
  }
  // Such a window takes input only: it has no pixels to draw.
  if (a.c_class == InputOnly)
    return {0, "X window " + hex(id) + " is an input-only window: nothing can be drawn in it"};
  return {id, ""};
}

SDL_Window* adoptForeignWindow(uint64_t id) {
  SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
  if (window == nullptr) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    SDL_DestroyWindow(window);
    SDL_SetError("not an X11 window");
    return nullptr;
  }
  // Only what SDL needs to follow the window: its size and exposures. No
  // keys or buttons: the window's owner (xscreensaver) takes those.
  XSelectInput(info.info.x11.display, Window(id), StructureNotifyMask | ExposureMask);
  XSync(info.info.x11.display, False);
  // SDL passes on what it does not handle itself, such as the window's end.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return window;
}

bool foreignWindowGone(const SDL_Event& e) {
  if (e.type != SDL_SYSWMEVENT || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == g_adopted.load()) g_gone = true;
  return g_gone.load();
}

bool foreignWindowGone() { return g_gone.load(); }

}  // namespace host
