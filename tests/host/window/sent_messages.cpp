// Preloaded into fishtank by the window's tests: every client message the
// process sends (XSendEvent) is named, one a line, in the file that
// FISHTANK_TEST_SENT_MESSAGES names, before it goes to the X server.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" Status XSendEvent(Display* display, Window window, Bool propagate, long mask, XEvent* event) {
  using Send = Status (*)(Display*, Window, Bool, long, XEvent*);
  static const auto real = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "XSendEvent"));
  const char* log = std::getenv("FISHTANK_TEST_SENT_MESSAGES");
  if (log != nullptr && event != nullptr && event->type == ClientMessage) {
    char* name = XGetAtomName(display, event->xclient.message_type);
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s\n", name != nullptr ? name : "?");
      std::fclose(f);
    }
    if (name != nullptr) XFree(name);
  }
  return real != nullptr ? real(display, window, propagate, mask, event) : 0;
}
