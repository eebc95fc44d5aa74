#include "host/window/wayland_shm_pixels.h"

#define SDL_VIDEO_DRIVER_WAYLAND 1  // the Wayland members of SDL_SysWMinfo
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace host {
namespace {

// A compositor holds a buffer while it shows it, and may read it until the
// next one comes: the pixels are drawn into another, brought up to date
// first with what changed since it was last shown.
constexpr size_t BUFFERS = 3;
// How long a frame waits at most for the compositor to let go of a buffer.
constexpr int RELEASE_WAIT_MS = 100;

struct Buffer {
  wl_buffer* buffer = nullptr;
  uint8_t* pixels = nullptr;
  bool busy = false;             // the compositor holds it
  std::vector<SDL_Rect> missed;  // changed since it was shown last
  size_t missedArea = 0;         // their pixels, overlaps counted again
  bool missedAll = true;         // or all of it
};

class WaylandShmPixels : public WindowPixels {
 public:
  WaylandShmPixels(SDL_Window* window, wl_display* display, wl_surface* surface)
      : window_(window), display_(display), surface_(surface), queue_(wl_display_create_queue(display)) {}
  WaylandShmPixels(const WaylandShmPixels&) = delete;
  WaylandShmPixels& operator=(const WaylandShmPixels&) = delete;

  ~WaylandShmPixels() override {
    release();
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    wl_event_queue_destroy(queue_);
  }

  // The compositor's shared memory, on a queue of our own, so that SDL's
  // events and ours do not meet.
  bool bind() {
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
    registry_ = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    static const wl_registry_listener listener = {
        [](void* self, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
          auto* p = static_cast<WaylandShmPixels*>(self);
          if (p->shm_ == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0)
            p->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry_, &listener, this);
    // Its XRGB8888 pixels are every compositor's: the protocol requires them.
    return wl_display_roundtrip_queue(display_, queue_) >= 0 && shm_ != nullptr;
  }

  SDL_Surface* surface() override {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (canvas_ == nullptr || canvas_->w != w || canvas_->h != h) {
      if (!make(w, h)) return nullptr;
    }
    if (current_ == nullptr) {
      current_ = freeBuffer();
      if (current_ == nullptr) {
        SDL_SetError("the Wayland compositor keeps every buffer");
        return nullptr;
      }
      catchUp(*current_);
      canvas_->pixels = current_->pixels;
    }
    return canvas_;
  }

  void show() override {
    if (canvas_ == nullptr) return;
    const SDL_Rect all{0, 0, canvas_->w, canvas_->h};
    show(std::span<const SDL_Rect>(&all, 1));
  }

  void show(std::span<const SDL_Rect> rects) override {
    if (canvas_ == nullptr || current_ == nullptr) return;
    // A surface without its role yet must not have a buffer: SDL gives the
    // window its role when it is shown.
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) == 0) return;
    wl_surface_attach(surface_, current_->buffer, 0, 0);
    for (const SDL_Rect& r : rects) {
      if (r.w <= 0 || r.h <= 0) continue;
      wl_surface_damage_buffer(surface_, r.x, r.y, r.w, r.h);
      for (Buffer& b : buffers_)
        if (&b != current_) miss(b, r);
    }
    wl_surface_commit(surface_);
    wl_display_flush(display_);
    current_->busy = true;
    shown_ = current_;
    current_ = nullptr;
  }

 private:
  // Rectangles that add up to more than the buffer are copied as the whole.
  void miss(Buffer& b, const SDL_Rect& r) const {
    if (b.missedAll) return;
    b.missedArea += size_t(r.w) * size_t(r.h);
    if (b.missedArea >= size_t(canvas_->w) * size_t(canvas_->h)) {
      b.missedAll = true;
      b.missed.clear();
      return;
    }
    b.missed.push_back(r);
  }

  // What the buffer missed, from the one shown last (which has it all).
  void catchUp(Buffer& b) {
    if (shown_ == nullptr || shown_ == &b) {
      b.missed.clear();
      b.missedArea = 0;
      b.missedAll = false;
      return;
    }
    const size_t pitch = size_t(canvas_->pitch);
    if (b.missedAll) {
      std::memcpy(b.pixels, shown_->pixels, pitch * size_t(canvas_->h));
    } else {
      for (const SDL_Rect& r : b.missed)
        for (int y = r.y; y < r.y + r.h; ++y)
          std::memcpy(b.pixels + size_t(y) * pitch + size_t(r.x) * 4,
                      shown_->pixels + size_t(y) * pitch + size_t(r.x) * 4, size_t(r.w) * 4);
    }
    b.missed.clear();
    b.missedArea = 0;
    b.missedAll = false;
  }

  // A buffer the compositor has let go of: the releases that came are read
  // without waiting; only if none is free is the compositor waited for.
  Buffer* freeBuffer() {
    wl_display_dispatch_queue_pending(display_, queue_);
    for (int waited = 0;; waited += 10) {
      for (Buffer& b : buffers_)
        if (!b.busy) return &b;
      if (waited >= RELEASE_WAIT_MS) return nullptr;
      while (wl_display_prepare_read_queue(display_, queue_) != 0) wl_display_dispatch_queue_pending(display_, queue_);
      wl_display_flush(display_);
      pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
      if (poll(&fd, 1, 10) > 0) {
        wl_display_read_events(display_);
      } else {
        wl_display_cancel_read(display_);
      }
      wl_display_dispatch_queue_pending(display_, queue_);
    }
  }

  bool make(int w, int h) {
    release();
    if (w <= 0 || h <= 0) {
      SDL_SetError("the window has no area");
      return false;
    }
    const int pitch = w * 4;
    size_ = size_t(pitch) * size_t(h);
    const int fd = memfd_create("fishtank", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(size_ * BUFFERS)) != 0) {
      if (fd >= 0) close(fd);
      SDL_SetError("cannot make shared memory for the Wayland compositor");
      return false;
    }
    void* at = mmap(nullptr, size_ * BUFFERS, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED) {
      close(fd);
      SDL_SetError("cannot map shared memory for the Wayland compositor");
      return false;
    }
    memory_ = static_cast<uint8_t*>(at);
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, int32_t(size_ * BUFFERS));
    close(fd);
    static const wl_buffer_listener released = {[](void* b, wl_buffer*) { static_cast<Buffer*>(b)->busy = false; }};
    for (size_t i = 0; i < BUFFERS; ++i) {
      Buffer& b = buffers_[i];
      b = Buffer{};
      b.pixels = memory_ + i * size_;
      b.buffer = wl_shm_pool_create_buffer(pool, int32_t(i * size_), w, h, pitch, WL_SHM_FORMAT_XRGB8888);
      wl_buffer_add_listener(b.buffer, &released, &b);
    }
    wl_shm_pool_destroy(pool);
    canvas_ = SDL_CreateRGBSurfaceWithFormatFrom(memory_, w, h, 32, pitch, SDL_PIXELFORMAT_RGB888);
    return canvas_ != nullptr;
  }

  void release() {
    if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    for (Buffer& b : buffers_) {
      if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
      b = Buffer{};
    }
    current_ = shown_ = nullptr;
    if (memory_ != nullptr) munmap(memory_, size_ * BUFFERS);
    memory_ = nullptr;
  }

  SDL_Window* window_;
  wl_display* display_;
  wl_surface* surface_;
  wl_event_queue* queue_;
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  uint8_t* memory_ = nullptr;
  size_t size_ = 0;  // of one buffer
  std::array<Buffer, BUFFERS> buffers_{};
  Buffer* current_ = nullptr;      // drawn into for the next show
  Buffer* shown_ = nullptr;        // shown last, up to date
  SDL_Surface* canvas_ = nullptr;  // over the buffer drawn into
};

}  // namespace

std::unique_ptr<WindowPixels> waylandShmPixels(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
  auto pixels = std::make_unique<WaylandShmPixels>(window, info.info.wl.display, info.info.wl.surface);
  if (!pixels->bind()) return nullptr;
  return pixels;
}

}  // namespace host
