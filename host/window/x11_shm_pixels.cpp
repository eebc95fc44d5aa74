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
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace host {
namespace {

#ifdef __linux__
constexpr bool MARK_BEFORE_SERVER = true;
#else
constexpr bool MARK_BEFORE_SERVER = false;
#endif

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

// The visuals drawn in: 8 bits a channel as 0xRRGGBB, or 10 as 0x3FF00000,
// 0xFFC00 and 0x3FF (a 30-bit display), each in 32-bit pixels.
enum class Depth { eight, ten };

std::optional<Depth> depthOf(const XWindowAttributes& a) {
  const Visual* v = a.visual;
  if (v == nullptr || (v->c_class != TrueColor && v->c_class != DirectColor)) return std::nullopt;
  if (a.depth == 24 && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF) return Depth::eight;
  if (a.depth == 30 && v->red_mask == 0x3FF00000 && v->green_mask == 0xFFC00 && v->blue_mask == 0x3FF)
    return Depth::ten;
  return std::nullopt;
}

// 8 bits of a channel as 10: the top bits again below, so that white stays white.
constexpr std::array<uint32_t, 256> TEN_BITS = [] {
  std::array<uint32_t, 256> t{};
  for (uint32_t v = 0; v < 256; ++v) t[v] = v << 2 | v >> 6;
  return t;
}();

class X11ShmPixels : public WindowPixels {
 public:
  // Through a shared segment when `shared`, else sent over the connection.
  X11ShmPixels(SDL_Window* sdlWindow, Display* display, ::Window window, const XWindowAttributes& a, Depth depth,
               bool shared)
      : sdlWindow_(sdlWindow),
        display_(display),
        window_(window),
        visual_(a.visual),
        depth_(depth),
        xDepth_(unsigned(a.depth)),
        shared_(shared),
        gc_(XCreateGC(display, window, 0, nullptr)) {}
  X11ShmPixels(const X11ShmPixels&) = delete;
  X11ShmPixels& operator=(const X11ShmPixels&) = delete;

  ~X11ShmPixels() override {
    release();
    XFreeGC(display_, gc_);
  }

  // The pixels at the window's size; false when they cannot be had.
  bool make(int w, int h) {
    release();
    if (w <= 0 || h <= 0) {
      SDL_SetError("the window has no area");
      return false;
    }
    if (!(shared_ ? makeShared(w, h) : makeUnshared(w, h))) return false;
    // Ten bits a channel are written in 8-bit pixels of our own, and made
    // the display's as they are sent.
    surface_ = depth_ == Depth::eight ? SDL_CreateRGBSurfaceWithFormatFrom(
                                            image_->data, w, h, 32, image_->bytes_per_line, SDL_PIXELFORMAT_RGB888)
                                      : SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (surface_ != nullptr) return true;
    const std::string why = SDL_GetError();
    return fail(why.c_str());
  }

  SDL_Surface* surface() override {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow_, &w, &h);
    if (surface_ != nullptr && surface_->w == w && surface_->h == h) {
      settle();
      return surface_;
    }
    if (make(w, h)) return surface_;
    if (!shared_ || !madeOnce_ || w <= 0 || h <= 0) return nullptr;
    // A segment of the new size is refused (a server's or the system's
    // limit): the rest of the run sends the pixels over the connection, as
    // SDL's own window surface does then.
    std::fprintf(
        stderr,
        "fishtank: cannot share a %dx%d picture with the X server (%s); sending it over the connection instead\n", w, h,
        SDL_GetError());
    shared_ = false;
    return make(w, h) ? surface_ : nullptr;
  }

  void show() override {
    if (surface_ == nullptr) return;
    const SDL_Rect all{0, 0, surface_->w, surface_->h};
    show(std::span<const SDL_Rect>(&all, 1));
  }

  void show(std::span<const SDL_Rect> rects) override {
    if (surface_ == nullptr) return;
    if (depth_ == Depth::ten) settle();  // the image is written below
    int last = -1;
    for (size_t i = 0; i < rects.size(); ++i)
      if (clip(rects[i]).w > 0) last = int(i);
    for (int i = 0; i <= last; ++i) {
      const SDL_Rect r = clip(rects[size_t(i)]);
      if (r.w <= 0) continue;
      // The server answers the last put with a completion event, which comes
      // after it has read every rectangle before.
      if (depth_ == Depth::ten) deepen(r);
      if (!shared_) {
        XPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, unsigned(r.w), unsigned(r.h));
        continue;
      }
      if (i == last) sent_ = NextRequest(display_);
      XShmPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, unsigned(r.w), unsigned(r.h), i == last);
    }
    pending_ = shared_ && (pending_ || last >= 0);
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

  // A segment of the window's size, attached by the server.
  bool makeShared(int w, int h) {
    image_ = XShmCreateImage(display_, visual_, xDepth_, ZPixmap, nullptr, &segment_, unsigned(w), unsigned(h));
    if (image_ == nullptr) return fail("cannot make a shared image");
    if (!ourPixels()) return false;
    segment_.shmid = shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
    if (segment_.shmid < 0) return fail("cannot make a shared memory segment");
    void* at = shmat(segment_.shmid, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
      shmctl(segment_.shmid, IPC_RMID, nullptr);
      segment_.shmid = -1;
      return fail("cannot map the shared memory segment");
    }
    // Gone once both sides let go of it, even if the process dies. Linux
    // lets the server attach a segment so marked (while we hold it), which
    // leaves a process killed now nothing to leave behind; elsewhere the
    // mark waits for the server's attachment.
    if (MARK_BEFORE_SERVER) shmctl(segment_.shmid, IPC_RMID, nullptr);
    segment_.shmaddr = image_->data = static_cast<char*>(at);
    segment_.readOnly = False;
    XSync(display_, False);  // errors of requests before are not the attachment's
    g_attachFailed = false;
    g_previousHandler = XSetErrorHandler(noteAttachError);
    XShmAttach(display_, &segment_);
    XSync(display_, False);
    XSetErrorHandler(g_previousHandler);
    if (!MARK_BEFORE_SERVER) shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (g_attachFailed) {
      shmdt(segment_.shmaddr);
      segment_.shmaddr = image_->data = nullptr;
      return fail("the X server cannot attach the shared memory segment");
    }
    attached_ = true;
    madeOnce_ = true;
    return true;
  }

  // An image of our own memory, sent with each put.
  bool makeUnshared(int w, int h) {
    image_ = XCreateImage(display_, visual_, xDepth_, ZPixmap, 0, nullptr, unsigned(w), unsigned(h), 32, 0);
    if (image_ == nullptr) return fail("cannot make an image");
    if (!ourPixels()) return false;
    // Xlib frees it with the image.
    image_->data = static_cast<char*>(std::calloc(size_t(image_->bytes_per_line), size_t(h)));
    return image_->data != nullptr || fail("out of memory for the picture");
  }

  bool ourPixels() {
    return (image_->bits_per_pixel == 32 &&
            image_->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst)) ||
           fail("the image is not in 32-bit pixels of this machine's byte order");
  }

  // The rectangle of the surface into the image, 10 bits a channel.
  void deepen(const SDL_Rect& r) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) +
                                                         size_t(y) * size_t(surface_->pitch));
      auto* out = reinterpret_cast<uint32_t*>(image_->data + size_t(y) * size_t(image_->bytes_per_line));
      for (int x = r.x; x < r.x + r.w; ++x) {
        const uint32_t c = in[x];
        out[x] = TEN_BITS[c >> 16 & 0xFF] << 20 | TEN_BITS[c >> 8 & 0xFF] << 10 | TEN_BITS[c & 0xFF];
      }
    }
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
      if (segment_.shmaddr != nullptr) image_->data = nullptr;  // the segment's, not Xlib's to free
      XDestroyImage(image_);
      image_ = nullptr;
    }
    segment_ = {};
  }

  SDL_Window* sdlWindow_;
  Display* display_;
  ::Window window_;
  Visual* visual_;
  Depth depth_;
  unsigned xDepth_;
  bool shared_;
  bool madeOnce_ = false;  // a segment was had once
  GC gc_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
  SDL_Surface* surface_ = nullptr;  // over the image's pixels, or 8-bit ones of its own
  unsigned long sent_ = 0;          // the request the server completes last
  bool pending_ = false;            // its completion not yet seen
};

}  // namespace

std::unique_ptr<WindowPixels> x11ShmPixels(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  XWindowAttributes a{};
  if (XGetWindowAttributes(display, info.info.x11.window, &a) == 0) return nullptr;
  const std::optional<Depth> depth = depthOf(a);
  if (!depth) return nullptr;
  int event = 0, error = 0;
  const bool shareable = localDisplay(display) && XShmQueryExtension(display) == True &&
                         XQueryExtension(display, "MIT-SHM", &g_shmOpcode, &event, &error) == True;
  auto pixels = std::make_unique<X11ShmPixels>(window, display, info.info.x11.window, a, *depth, shareable);
  // Tried once at the window's size: where the server cannot share memory,
  // 8 bits a channel are left to SDL's way, 10 (which SDL cannot draw) are
  // sent over the connection.
  if (pixels->surface() != nullptr) return pixels;
  if (*depth == Depth::eight) return nullptr;
  pixels = std::make_unique<X11ShmPixels>(window, display, info.info.x11.window, a, *depth, false);
  return pixels->surface() != nullptr ? std::move(pixels) : nullptr;
}

}  // namespace host
