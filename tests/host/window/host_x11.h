// A small X client for the window tests: finds a window by its name, sends
// it key strokes, clicks and the window manager's "close" message, moves the
// pointer, and makes windows of its own for a screensaver to draw into. Xlib is
// loaded at run time, so the tests link nothing of X.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

namespace host_test {

class XClient {
 public:
  explicit XClient(const std::string& display) {
    lib_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (lib_ == nullptr) return;
    bool all = true;
    auto load = [this, &all](auto& f, const char* name) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib_, name));
      all = all && f != nullptr;
    };
    load(openDisplay_, "XOpenDisplay");
    load(closeDisplay_, "XCloseDisplay");
    load(queryTree_, "XQueryTree");
    load(fetchName_, "XFetchName");
    load(free_, "XFree");
    load(internAtom_, "XInternAtom");
    load(sendEvent_, "XSendEvent");
    load(flush_, "XFlush");
    load(keysymToKeycode_, "XKeysymToKeycode");
    load(sync_, "XSync");
    load(setInputFocus_, "XSetInputFocus");
    load(getWindowAttributes_, "XGetWindowAttributes");
    load(setErrorHandler_, "XSetErrorHandler");
    load(createSimpleWindow_, "XCreateSimpleWindow");
    load(createWindow_, "XCreateWindow");
    load(mapWindow_, "XMapWindow");
    load(resizeWindow_, "XResizeWindow");
    load(destroyWindow_, "XDestroyWindow");
    load(warpPointer_, "XWarpPointer");
    load(setWindowBackground_, "XSetWindowBackground");
    load(clearWindow_, "XClearWindow");
    if (!all) return;
    // Xlib's default handler ends the process on any error; a window that
    // goes away under the test is no reason for that.
    setErrorHandler_([](Display*, XErrorEvent*) { return 0; });
    display_ = openDisplay_(display.c_str());
  }
  ~XClient() {
    if (display_ != nullptr) closeDisplay_(display_);
    if (lib_ != nullptr) dlclose(lib_);
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool ok() const { return display_ != nullptr; }

  // The window whose name starts with `name`, once it is shown; or 0. It is
  // a child of the root, or deeper inside a window manager's frame.
  Window find(const std::string& name, Window under = 0) {
    Window root = under != 0 ? under : DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (queryTree_(display_, root, &root, &parent, &children, &count) == 0) return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
      char* title = nullptr;
      if (fetchName_(display_, children[i], &title) != 0 && title != nullptr) {
        XWindowAttributes a{};
        if (std::string(title).rfind(name, 0) == 0 && getWindowAttributes_(display_, children[i], &a) != 0 &&
            a.map_state == IsViewable)
          found = children[i];
        free_(title);
      }
      if (found == 0) found = find(name, children[i]);
    }
    if (children != nullptr) free_(children);
    return found;
  }

  // The window's name, as its title bar shows it.
  std::string title(Window w) {
    char* t = nullptr;
    if (fetchName_(display_, w, &t) == 0 || t == nullptr) return "";
    std::string text = t;
    free_(t);
    return text;
  }

  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // Where the window is on the screen, with the window manager's frame
  // around it if it has one.
  Box outer(Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    while (queryTree_(display_, w, &root, &parent, &children, &count) != 0) {
      if (children != nullptr) free_(children);
      if (parent == root || parent == 0) break;
      w = parent;
    }
    XWindowAttributes a{};
    if (getWindowAttributes_(display_, w, &a) == 0) return {};
    return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
  }

  // The window's own size, inside any frame.
  Box inside(Window w) {
    XWindowAttributes a{};
    if (getWindowAttributes_(display_, w, &a) == 0) return {};
    return {a.x, a.y, a.width, a.height};
  }

  // Presses (or releases) the key with this key symbol in the window, which
  // first gets the keyboard focus (there may be no window manager to give it).
  void key(Window w, KeySym symbol, bool press) {
    setInputFocus_(display_, w, RevertToParent, CurrentTime);
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.display = display_;
    e.xkey.window = w;
    e.xkey.root = DefaultRootWindow(display_);
    e.xkey.same_screen = True;
    // Times apart, so that a release and the next press are not taken for
    // the key's auto-repeat.
    e.xkey.time = time_ += 100;
    e.xkey.keycode = keysymToKeycode_(display_, symbol);
    sendEvent_(display_, w, True, press ? KeyPressMask : KeyReleaseMask, &e);
    sync_(display_, False);
  }

  // A window of this client's own, as a screensaver's owner makes one: shown,
  // its background magenta, so that what draws into it can be seen.
  Window create(int width, int height) {
    const Window w = createSimpleWindow_(display_, DefaultRootWindow(display_), 0, 0, unsigned(width), unsigned(height),
                                         0, 0, 0xFF00FF);
    mapWindow_(display_, w);
    sync_(display_, False);
    return w;
  }
  // A window that takes input only, with no pixels to draw: shown.
  Window createInputOnly(int width, int height) {
    const Window w = createWindow_(display_, DefaultRootWindow(display_), 0, 0, unsigned(width), unsigned(height), 0, 0,
                                   InputOnly, nullptr, 0, nullptr);
    mapWindow_(display_, w);
    sync_(display_, False);
    return w;
  }
  // Paints the window (the root too) in one colour.
  void paint(Window w, unsigned long colour) {
    setWindowBackground_(display_, w, colour);
    clearWindow_(display_, w);
    sync_(display_, False);
  }
  void resize(Window w, int width, int height) {
    resizeWindow_(display_, w, unsigned(width), unsigned(height));
    sync_(display_, False);
  }
  void destroy(Window w) {
    destroyWindow_(display_, w);
    sync_(display_, False);
  }

  // Moves the pointer by this much, as the mouse would.
  void movePointer(int dx, int dy) {
    warpPointer_(display_, None, None, 0, 0, 0, 0, dx, dy);
    sync_(display_, False);
  }

  // A click of the first button in the window.
  void click(Window w) {
    for (const int type : {ButtonPress, ButtonRelease}) {
      XEvent e;
      std::memset(&e, 0, sizeof e);
      e.xbutton.type = type;
      e.xbutton.display = display_;
      e.xbutton.window = w;
      e.xbutton.root = DefaultRootWindow(display_);
      e.xbutton.same_screen = True;
      e.xbutton.button = Button1;
      e.xbutton.x = e.xbutton.y = 10;
      sendEvent_(display_, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    sync_(display_, False);
  }

  Window root() const { return DefaultRootWindow(display_); }

  // What a window manager sends when the user closes the window.
  void close(Window w) {
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = internAtom_(display_, "WM_PROTOCOLS", True);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(internAtom_(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    sendEvent_(display_, w, False, NoEventMask, &e);
    sync_(display_, False);
  }

 private:
  void* lib_ = nullptr;
  Time time_ = 0;
  Display* display_ = nullptr;
  Display* (*openDisplay_)(const char*) = nullptr;
  int (*closeDisplay_)(Display*) = nullptr;
  Status (*queryTree_)(Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
  Status (*fetchName_)(Display*, Window, char**) = nullptr;
  int (*free_)(void*) = nullptr;
  Atom (*internAtom_)(Display*, const char*, Bool) = nullptr;
  Status (*sendEvent_)(Display*, Window, Bool, long, XEvent*) = nullptr;
  int (*flush_)(Display*) = nullptr;
  KeyCode (*keysymToKeycode_)(Display*, KeySym) = nullptr;
  int (*sync_)(Display*, Bool) = nullptr;
  int (*setInputFocus_)(Display*, Window, int, Time) = nullptr;
  Status (*getWindowAttributes_)(Display*, Window, XWindowAttributes*) = nullptr;
  XErrorHandler (*setErrorHandler_)(XErrorHandler) = nullptr;
  Window (*createSimpleWindow_)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                                unsigned long) = nullptr;
  Window (*createWindow_)(Display*, Window, int, int, unsigned, unsigned, unsigned, int, unsigned, Visual*,
                          unsigned long, XSetWindowAttributes*) = nullptr;
  int (*mapWindow_)(Display*, Window) = nullptr;
  int (*resizeWindow_)(Display*, Window, unsigned, unsigned) = nullptr;
  int (*destroyWindow_)(Display*, Window) = nullptr;
  int (*warpPointer_)(Display*, Window, Window, int, int, unsigned, unsigned, int, int) = nullptr;
  int (*setWindowBackground_)(Display*, Window, unsigned long) = nullptr;
  int (*clearWindow_)(Display*, Window) = nullptr;
};

}  // namespace host_test
