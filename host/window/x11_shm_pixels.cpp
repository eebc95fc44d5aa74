#include "host/window/x11_shm_pixels.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>  // before shmproto.h, which uses its types
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shmproto.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace host {
namespace {

// Whether attaching a segment failed: the server refuses it with an error
// (one on another machine cannot reach our memory), which must not reach
// the handler that ends the process.
int g_shmOpcode = 0;
bool g_attachFailed = false;
XErrorHandler g_previousHandler = nullptr;

int noteAttachError(Display* display, XErrorEvent* e) {
  if (e->request_code == g_shmOpcode && e->minor_code == X_ShmAttach) {
    g_attachFailed = true;
    return 0;
  }
  return g_previousHandler != nullptr ? g_previousHandler(display, e) : 0;
}

// A server that shares our memory is on this machine: its display is named
// without a host.
bool localDisplay(Display* display) {
  const char* name = DisplayString(display);
  return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

class X11ShmPixels : public WindowPixels {
 public:
  X11ShmPixels(SDL_Window* sdlWindow, Display* display, ::Window window, Visual* visual)
      : sdlWindow_(sdlWindow),
        display_(display),
        window_(window),
        visual_(visual),
        gc_(XCreateGC(display, window, 0, nullptr)) {}
  X11ShmPixels(const X11ShmPixels&) = delete;
  X11ShmPixels& operator=(const X11ShmPixels&) = delete;

  ~X11ShmPixels() override {
    release();
    XFreeGC(display_, gc_);
  }

  // A segment of the window's size; false when the server cannot have it.
  bool make(int w, int h) {
    release();
    if (w <= 0 || h <= 0) {
      SDL_SetError("the window has no area");
      return false;
    }
    image_ = XShmCreateImage(display_, visual_, 24, ZPixmap, nullptr, &segment_, unsigned(w), unsigned(h));
    if (image_ == nullptr) return fail("cannot make a shared image");
    if (image_->bits_per_pixel != 32 ||
        image_->byte_order != (std::endian::native == std::endian::little ? LSBFirst : MSBFirst))
      return fail("the shared image is not in 32-bit pixels of this machine's byte order");
    segment_.shmid = shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
    if (segment_.shmid < 0) return fail("cannot make a shared memory segment");
    void* at = shmat(segment_.shmid, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
      shmctl(segment_.shmid, IPC_RMID, nullptr);
      segment_.shmid = -1;
      return fail("cannot map the shared memory segment");
    }
    segment_.shmaddr = image_->data = static_cast<char*>(at);
    segment_.readOnly = False;
    XSync(display_, False);  // errors of requests before are not the attachment's
    g_attachFailed = false;
    g_previousHandler = XSetErrorHandler(noteAttachError);
    XShmAttach(display_, &segment_);
    XSync(display_, False);
    XSetErrorHandler(g_previousHandler);
    // Gone once both sides let go of it, even if the process dies.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (g_attachFailed) {
      shmdt(segment_.shmaddr);
      segment_.shmaddr = image_->data = nullptr;
      return fail("the X server cannot attach the shared memory segment");
    }
    attached_ = true;
    surface_ =
        SDL_CreateRGBSurfaceWithFormatFrom(image_->data, w, h, 32, image_->bytes_per_line, SDL_PIXELFORMAT_RGB888);
    return surface_ != nullptr;
  }

  SDL_Surface* surface() override {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow_, &w, &h);
    if (surface_ == nullptr || surface_->w != w || surface_->h != h) {
      if (!make(w, h)) return nullptr;
      return surface_;
    }
    settle();
    return surface_;
  }

  void show() override {
    if (surface_ == nullptr) return;
    const SDL_Rect all{0, 0, surface_->w, surface_->h};
    show(std::span<const SDL_Rect>(&all, 1));
  }

  void show(std::span<const SDL_Rect> rects) override {
    if (surface_ == nullptr) return;
    int last = -1;
    for (size_t i = 0; i < rects.size(); ++i)
      if (clip(rects[i]).w > 0) last = int(i);
    for (int i = 0; i <= last; ++i) {
      const SDL_Rect r = clip(rects[size_t(i)]);
      if (r.w <= 0) continue;
      // The server answers the last put with a completion event, which comes
      // after it has read every rectangle before.
      if (i == last) sent_ = NextRequest(display_);
      XShmPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, unsigned(r.w), unsigned(r.h), i == last);
    }
    pending_ = pending_ || last >= 0;
    XFlush(display_);
  }

 private:
  SDL_Rect clip(const SDL_Rect& r) const {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, surface_->w), y1 = std::min(r.y + r.h, surface_->h);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  }

  // Until the server has read the last rectangles sent. Their completion has
  // mostly come in with the window's events a frame ago; if not, what has
  // arrived is read without waiting, and only then is it waited for.
  void settle() {
    if (!pending_) return;
    auto done = [this] { return long(LastKnownRequestProcessed(display_) - sent_) >= 0; };
    if (!done()) XEventsQueued(display_, QueuedAfterReading);
    if (!done()) XSync(display_, False);
    pending_ = false;
  }

  bool fail(const char* why) {
    SDL_SetError("%s", why);
    release();
    return false;
  }

  void release() {
    settle();
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (attached_) {
      XShmDetach(display_, &segment_);
      XSync(display_, False);
      shmdt(segment_.shmaddr);
      attached_ = false;
    }
    if (image_ != nullptr) {
      image_->data = nullptr;  // the segment's, not Xlib's to free
      XDestroyImage(image_);
      image_ = nullptr;
    }
    segment_ = {};
  }

  SDL_Window* sdlWindow_;
  Display* display_;
  ::Window window_;
  Visual* visual_;
  GC gc_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
  SDL_Surface* surface_ = nullptr;  // over the segment
  unsigned long sent_ = 0;          // the request the server completes last
  bool pending_ = false;            // its completion not yet seen
};

}  // namespace

std::unique_ptr<WindowPixels> x11ShmPixels(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  int event = 0, error = 0;
  if (!localDisplay(display) || XShmQueryExtension(display) != True ||
      XQueryExtension(display, "MIT-SHM", &g_shmOpcode, &event, &error) != True)
    return nullptr;
  XWindowAttributes a{};
  if (XGetWindowAttributes(display, info.info.x11.window, &a) == 0 || a.visual == nullptr || a.depth != 24 ||
      (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) || a.visual->red_mask != 0xFF0000 ||
      a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF)
    return nullptr;
  auto pixels = std::make_unique<X11ShmPixels>(window, display, info.info.x11.window, a.visual);
  // Tried once at the window's size: a server that cannot share memory is
  // left to SDL's way.
  if (pixels->surface() == nullptr) return nullptr;
  return pixels;
}

}  // namespace host
