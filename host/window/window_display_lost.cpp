#include "host/window/window_display_lost.h"

#include <dlfcn.h>

#include <cstdlib>
#include <utility>

namespace host {
namespace {

std::function<void()> g_lost;

// Xlib's handler type, with its Display taken as an opaque pointer.
using IoErrorHandler = int (*)(void*);

extern "C" int displayConnectionBroke(void*) {
  if (g_lost) g_lost();
  std::_Exit(1);  // Xlib must not get control back
}

}  // namespace

void onDisplayLost(std::function<void()> lost) {
  // SDL has loaded Xlib if the window is on X; it is not loaded here.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  const auto setHandler = reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  if (setHandler != nullptr) {
    g_lost = std::move(lost);
    setHandler(displayConnectionBroke);
  }
  dlclose(xlib);
}

}  // namespace host
