#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

#include "host/presenter.h"
#include "host/surface_rows.h"

namespace host {
namespace {

class SurfacePresenter : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
  const char* name() const override { return "surface"; }
  bool waitsForDisplay() const override { return false; }

  bool needsEverything() const override {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface == nullptr || surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_;
  }

  bool update(const FrameView& frame, bool everything) override {
    frame_ = &frame;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    if (everything || needsEverything() || frame.width != width_ || frame.height != height_ || frame.resized) {
      drawAll(surface);
      return true;
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    // Each band of window rows that changed is sent as one rectangle around
    // its changed blocks: few requests, and the display copies a little more.
    const int bw = width_ / ROW_BLOCKS;
    int bandStart = 0;
    BlockMask bandBlocks = 0;
    all_ = false;
    for (int dy = 0; dy <= dst_.h; ++dy) {
      const BlockMask mask = dy < dst_.h ? frame.changed[size_t(rowOf_[size_t(dy)])] : BlockMask(0);
      if (mask == 0) {
        if (bandBlocks != 0) addRect(bandBlocks, bw, bandStart, dy);
        bandBlocks = 0;
        continue;
      }
      if (bandBlocks == 0) bandStart = dy;
      bandBlocks |= mask;
      forEachRun(mask, [&](int first, int end) {
        drawRow(surface, dy, firstColumn_[size_t(first * bw)], firstColumn_[size_t(end * bw)]);
      });
    }
    finishRows();
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    frame_ = nullptr;
    return true;
  }

  void present() override {
    if (all_) {
      SDL_UpdateWindowSurface(window_);
    } else if (!rects_.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
    }
    rects_.clear();
    all_ = true;  // what an expose needs
  }

 private:
  void drawAll(SDL_Surface* surface) {
    surface_ = surface;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    dst_ = pictureRect(surface->w, surface->h);
    width_ = frame_->width;
    height_ = frame_->height;
    all_ = true;
    rects_.clear();
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (width_ <= 0 || dst_.w <= 0 || dst_.h <= 0) return;
    // Source row of each window row; first window column of each source column.
    rowOf_.resize(size_t(dst_.h));
    for (int dy = 0; dy < dst_.h; ++dy) rowOf_[size_t(dy)] = int((int64_t(dy) * 2 + 1) * height_ / (2 * dst_.h));
    columnOf_.resize(size_t(dst_.w));
    for (int dx = 0; dx < dst_.w; ++dx) columnOf_[size_t(dx)] = int((int64_t(dx) * 2 + 1) * width_ / (2 * dst_.w));
    sameColumns_ = dst_.w == width_;
    firstColumn_.assign(size_t(width_) + 1, dst_.w);
    for (int dx = dst_.w - 1; dx >= 0; --dx) firstColumn_[size_t(columnOf_[size_t(dx)])] = dx;
    for (int sx = width_ - 1; sx >= 0; --sx)
      firstColumn_[size_t(sx)] = std::min(firstColumn_[size_t(sx)], firstColumn_[size_t(sx) + 1]);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int dy = 0; dy < dst_.h; ++dy) drawRow(surface, dy, 0, dst_.w);
    finishRows();
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }

  // The rectangle of window rows [y0, y1) from the first to the last block in mask.
  void addRect(BlockMask mask, int bw, int y0, int y1) {
    const int first = std::countr_zero(mask), end = 64 - std::countl_zero(mask);
    const int x0 = firstColumn_[size_t(first * bw)], x1 = firstColumn_[size_t(end * bw)];
    if (x1 > x0) rects_.push_back({dst_.x + x0, dst_.y + y0, x1 - x0, y1 - y0});
  }

  // Window columns [x0, x1) of picture row dy.
  void drawRow(SDL_Surface* surface, int dy, int x0, int x1) {
    const uint32_t* src = frame_->rgb.data() + size_t(rowOf_[size_t(dy)]) * width_;
    auto* out = reinterpret_cast<uint8_t*>(surface->pixels) + size_t(dst_.y + dy) * surface->pitch;
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF) {
      const std::span<uint32_t> px(reinterpret_cast<uint32_t*>(out) + dst_.x, size_t(dst_.w));
      copyRow({src, size_t(width_)}, sameColumns_ ? std::span<const int>() : columnOf_, f->Amask, px, x0, x1);
      return;
    }
    for (int dx = x0; dx < x1; ++dx) {
      const uint32_t c = src[columnOf_[size_t(dx)]];
      const Uint32 v = SDL_MapRGB(f, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
      std::memcpy(out + size_t(dst_.x + dx) * f->BytesPerPixel, &v, f->BytesPerPixel);
    }
  }

  SDL_Window* window_;
  const FrameView* frame_ = nullptr;  // during an update
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
  int width_ = 0, height_ = 0;
  SDL_Rect dst_{};
  std::vector<int> rowOf_, columnOf_, firstColumn_;
  bool sameColumns_ = false;  // one window column for each picture column
  std::vector<SDL_Rect> rects_;
  bool all_ = true;  // the next present sends the whole window
};

}  // namespace

std::unique_ptr<Presenter> surfacePresenter(SDL_Window* window) {
  // Drawn by the CPU into the window's own pixels, which SDL must not turn
  // into a renderer of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return std::make_unique<SurfacePresenter>(window);
}

}  // namespace host
