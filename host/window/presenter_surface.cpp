/*
 * Lets the software presenter draw into a window's pixels. SurfacePresenter forwards its calls to
 * it, and SurfaceSink stands between it and the WindowPixels. For each picture, pixels() must come
 * before send: it fetches the surface and settles whether drawing goes straight into it or into a
 * copy, which send then relies on.
 */
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "host/picture/software_presenter.h"
#include "host/window/presenter.h"
#include "host/window/window_pixels.h"

namespace host {
namespace {

// The window's pixels for the presenter: the surface's own where they are
// 32-bit xRGB, else a copy of that kind, put into the surface's form as it
// is sent.
class SurfaceSink : public PixelSink {
 public:
  explicit SurfaceSink(std::unique_ptr<WindowPixels> pixels) : pixels_(std::move(pixels)) {}

  std::optional<PixelRows> pixels() override {
    // Fetched anew each time, as the memory behind it may change: WaylandShmPixels moves to
    // another buffer after a show.
    surface_ = pixels_->surface();
    if (surface_ == nullptr) return std::nullopt;
    const SDL_PixelFormat* f = surface_->format;
    // A surface that must be locked is excluded too, because the rows are handed out to be drawn
    // into without a lock.
    direct_ = f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF &&
              !SDL_MUSTLOCK(surface_);
    if (direct_)
      return PixelRows{static_cast<uint32_t*>(surface_->pixels),
                       surface_->w,
                       surface_->h,
                       size_t(surface_->pitch) / 4,
                       f->Amask,
                       surface_};
    // At an unchanged size this keeps the contents, so rows that are not redrawn still hold the
    // earlier picture.
    copy_.resize(size_t(surface_->w) * size_t(surface_->h));
    return PixelRows{copy_.data(), surface_->w, surface_->h, size_t(surface_->w), 0, surface_};
  }

  void send() override {
    // Null when pixels() has not been called or got no surface.
    if (surface_ == nullptr) return;
    convert({0, 0, surface_->w, surface_->h});
    pixels_->show();
  }

  void send(std::span<const Rect> rects) override {
    if (surface_ == nullptr) return;
    sent_.clear();
    for (const Rect& r : rects) {
      convert(r);
      sent_.push_back({r.x, r.y, r.w, r.h});
    }
    pixels_->show(sent_);
  }

 private:
  void convert(const Rect& r) {
    // In the direct case the pixels are already in place.
    if (direct_ || r.w <= 0 || r.h <= 0) return;
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    const int bpp = surface_->format->BytesPerPixel;
    // The copy is addressed in pixels without padding, the surface in bytes by its own pitch. For
    // x 10, y 2 on a 16-bit surface 100 wide with a pitch of 200, the source is pixel 210 and the
    // target byte 420.
    SDL_ConvertPixels(
        r.w, r.h, SDL_PIXELFORMAT_RGB888, copy_.data() + size_t(r.y) * size_t(surface_->w) + size_t(r.x),
        surface_->w * 4, surface_->format->format,
        static_cast<uint8_t*>(surface_->pixels) + size_t(r.y) * size_t(surface_->pitch) + size_t(r.x * bpp),
        surface_->pitch);
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  }

  std::unique_ptr<WindowPixels> pixels_;
  // Borrowed from pixels_ and not freed here.
  SDL_Surface* surface_ = nullptr;
  bool direct_ = true;
  // Filled only when direct_ is false.
  std::vector<uint32_t> copy_;
  std::vector<SDL_Rect> sent_;
};

class SurfacePresenter : public Presenter {
 public:
  explicit SurfacePresenter(std::unique_ptr<WindowPixels> pixels)
      : presenter_(std::make_unique<SurfaceSink>(std::move(pixels))) {}
  const char* name() const override { return "surface"; }
  bool waitsForDisplay() const override { return false; }
  void setLook(const Look& look) override { presenter_.setLook(look); }
  bool setText(std::span<const TextBlock> blocks) override { return presenter_.setText(blocks); }
  bool needsEverything() const override { return presenter_.needsEverything(); }
  bool update(const FrameView& frame, bool everything) override { return presenter_.update(frame, everything); }
  void present() override { presenter_.present(); }

 private:
  SoftwarePresenter presenter_;
};

}  // namespace

std::unique_ptr<Presenter> surfacePresenter(SDL_Window* window) { return surfacePresenter(windowPixels(window)); }

std::unique_ptr<Presenter> surfacePresenter(std::unique_ptr<WindowPixels> pixels) {
  return std::make_unique<SurfacePresenter>(std::move(pixels));
}

}  // namespace host
