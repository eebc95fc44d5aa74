#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "host/picture/change_rects.h"
#include "host/picture/surface_rows.h"
#include "host/window/presenter.h"
#include "host/window/window_pixels.h"

namespace host {
namespace {

// A rectangle sent to the display costs it and us about as much as copying
// a few hundred pixels more: near ones are joined up to that many.
constexpr int JOIN_WASTE_PIXELS = 512;

class SurfacePresenter : public Presenter {
 public:
  explicit SurfacePresenter(std::unique_ptr<WindowPixels> pixels) : pixels_(std::move(pixels)) {}
  const char* name() const override { return "surface"; }
  bool waitsForDisplay() const override { return false; }
  void setLook(const Look& look) override {
    lookChanged_ = lookChanged_ || look.scaling != look_.scaling || look.scanlines != look_.scanlines;
    look_ = look;
  }

  bool setText(std::span<const TextBlock> blocks) override {
    const bool changed = text_.set(blocks);
    textChanged_ = textChanged_ || changed;
    return changed;
  }

  bool needsEverything() const override {
    const SDL_Surface* surface = pixels_->surface();
    return lookChanged_ || surface == nullptr || surface != surface_ || surface->w != surfaceW_ ||
           surface->h != surfaceH_;
  }

  bool update(const FrameView& frame, bool everything) override {
    frame_ = &frame;
    SDL_Surface* surface = pixels_->surface();
    if (surface == nullptr) return false;
    if (everything || needsEverything() || frame.width != width_ || frame.height != height_ || frame.resized) {
      drawAll(surface);
      return true;
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    // Each run of changed blocks goes to the display as a rectangle, with the
    // same run in the rows below, and near rectangles as one: the display
    // copies little more than what changed, in few requests.
    const int bw = width_ / CHANGE_BLOCKS;
    all_ = false;
    changeRects_.begin();
    for (int dy = 0; dy < dst_.h; ++dy) {
      const BlockMask mask = changedBlocks(frame, rows_[size_t(dy)]);
      changeRects_.addRow(mask);
      forEachRun(mask, [&](int first, int end) {
        drawRow(surface, dy, startOf_[size_t(first) * size_t(bw)], endOf_[size_t(end) * size_t(bw)]);
      });
    }
    const int blockPixels = std::max(1, dst_.w / CHANGE_BLOCKS);
    for (const BlockRect& r : changeRects_.end(JOIN_WASTE_PIXELS / blockPixels)) {
      const int x0 = startOf_[size_t(r.first) * size_t(bw)], x1 = endOf_[size_t(r.end) * size_t(bw)];
      if (x1 > x0) rects_.push_back({dst_.x + x0, dst_.y + r.top, x1 - x0, r.bottom - r.top});
    }
    redrawText(surface);
    finishRows();
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    frame_ = nullptr;
    return true;
  }

  void present() override {
    if (all_) {
      pixels_->show();
    } else if (!rects_.empty()) {
      pixels_->show(rects_);
    }
    rects_.clear();
    all_ = true;  // what an expose needs
  }

 private:
  // The messages over the picture, when they changed or the picture under
  // them did: where they were is drawn again from the picture, and they
  // over it; each of those rectangles is sent.
  void redrawText(SDL_Surface* surface) {
    bool under = false;
    for (const SDL_Rect& t : textRects_)
      for (const SDL_Rect& changed : rects_) under = under || SDL_HasIntersection(&t, &changed) == SDL_TRUE;
    if (!textChanged_ && !under) return;
    for (const SDL_Rect& r : textRects_) {
      redrawPicture(surface, r);
      rects_.push_back(r);
    }
    textRects_.clear();
    finishRows();
    drawText(surface);
    rects_.insert(rects_.end(), textRects_.begin(), textRects_.end());
  }

  void redrawPicture(SDL_Surface* surface, const SDL_Rect& r) {
    for (int y = r.y; y < r.y + r.h; ++y) drawRow(surface, y - dst_.y, r.x - dst_.x, r.x + r.w - dst_.x);
  }

  // The messages blended over what the surface shows.
  void drawText(SDL_Surface* surface) {
    textChanged_ = false;
    const Rect area{dst_.x, dst_.y, dst_.w, dst_.h};
    for (const TextImage& image : text_.images(area, textScaleForWindow(surface->w, surface->h))) {
      const Rect& w = image.where;
      const SDL_Rect r{w.x, w.y, w.w, w.h};
      SDL_Rect inside{};
      if (SDL_IntersectRect(&r, &dst_, &inside) != SDL_TRUE || !SDL_RectEquals(&r, &inside)) continue;
      textRects_.push_back(r);
      const SDL_PixelFormat* f = surface->format;
      const bool rgb32 = f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
      for (int y = 0; y < w.h; ++y) {
        auto* out = reinterpret_cast<uint8_t*>(surface->pixels) + size_t(w.y + y) * size_t(surface->pitch);
        const uint32_t* in = image.argb.data() + size_t(y) * size_t(w.w);
        if (rgb32) {
          uint32_t* px = reinterpret_cast<uint32_t*>(out) + w.x;
          for (int x = 0; x < w.w; ++x) px[x] = blendOver(in[x], px[x]) | f->Amask;
          continue;
        }
        for (int x = 0; x < w.w; ++x) {
          if (in[x] >> 24 == 0) continue;
          uint8_t* p = out + size_t(w.x + x) * f->BytesPerPixel;
          Uint32 v = 0;
          std::memcpy(&v, p, f->BytesPerPixel);
          uint8_t cr = 0, cg = 0, cb = 0;
          SDL_GetRGB(v, f, &cr, &cg, &cb);
          const uint32_t c = blendOver(in[x], uint32_t(cr) << 16 | uint32_t(cg) << 8 | cb);
          v = SDL_MapRGB(f, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
          std::memcpy(p, &v, f->BytesPerPixel);
        }
      }
    }
  }

  // The blocks changed in the picture rows a window row is made of.
  static BlockMask changedBlocks(const FrameView& frame, const Tap& row) {
    const BlockMask first = frame.changed[size_t(row.first)];
    return row.weight == 0 ? first : first | frame.changed[size_t(row.second)];
  }

  void drawAll(SDL_Surface* surface) {
    surface_ = surface;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    lookChanged_ = false;
    width_ = frame_->width;
    height_ = frame_->height;
    const Rect area = pictureArea(look_.scaling, width_, height_, surface->w, surface->h);
    dst_ = {area.x, area.y, area.w, area.h};
    all_ = true;
    rects_.clear();
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (width_ <= 0 || dst_.w <= 0 || dst_.h <= 0) return;
    // The picture rows and columns of each window row and column; for each
    // picture column, the window columns that take from it or from later
    // ones (startOf_) and those that take only from earlier ones (endOf_).
    rows_ = scaleTaps(look_.scaling, height_, dst_.h);
    columns_ = scaleTaps(look_.scaling, width_, dst_.w);
    columnOf_.resize(columns_.size());
    plainColumns_ = true;
    bool doubled = dst_.w == 2 * width_;
    for (size_t x = 0; x < columns_.size(); ++x) {
      columnOf_[x] = columns_[x].first;
      plainColumns_ = plainColumns_ && columns_[x].weight == 0;
      doubled = doubled && columns_[x].first == int(x / 2);
    }
    // Where each window column is its picture column, or each picture column
    // is two, the rows need no table.
    if (plainColumns_ && dst_.w == width_) {
      columnMap_ = {{}, 1};
    } else if (plainColumns_ && doubled) {
      columnMap_ = {{}, 2};
    } else {
      columnMap_ = {columnOf_, 1};
    }
    startOf_.assign(size_t(width_) + 1, dst_.w);
    endOf_.assign(size_t(width_) + 1, dst_.w);
    for (int dx = 0, start = 0, end = 0; dx < dst_.w; ++dx) {
      const Tap& t = columns_[size_t(dx)];
      const int last = t.weight == 0 ? t.first : t.second;  // the last picture column it takes from
      for (; start <= last; ++start) startOf_[size_t(start)] = dx;
      for (; end <= t.first; ++end) endOf_[size_t(end)] = dx;
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int dy = 0; dy < dst_.h; ++dy) drawRow(surface, dy, 0, dst_.w);
    finishRows();
    textRects_.clear();
    drawText(surface);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }

  // Window columns [x0, x1) of picture row dy.
  void drawRow(SDL_Surface* surface, int dy, int x0, int x1) {
    const Tap& row = rows_[size_t(dy)];
    const std::span<const uint32_t> a(frame_->rgb.data() + size_t(row.first) * width_, size_t(width_));
    const std::span<const uint32_t> b(frame_->rgb.data() + size_t(row.second) * width_, size_t(width_));
    const bool dark = look_.scanlines && dy % 2 == 1;
    auto* out = reinterpret_cast<uint8_t*>(surface->pixels) + size_t(dst_.y + dy) * surface->pitch;
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF) {
      const std::span<uint32_t> px(reinterpret_cast<uint32_t*>(out) + dst_.x, size_t(dst_.w));
      if (plainColumns_ && !dark) {
        if (row.weight == 0) {
          copyRow(a, columnMap_, f->Amask, px, x0, x1);
        } else {
          mixRows(a, b, row.weight, columnMap_, f->Amask, px, x0, x1);
        }
        return;
      }
      blendRow(a, b, row.weight, columns_, f->Amask, px, x0, x1);
      if (dark) darkenRow(px, f->Amask, x0, x1);
      return;
    }
    for (int dx = x0; dx < x1; ++dx) {
      uint32_t c = blendPixel(a, b, row.weight, columns_[size_t(dx)]);
      if (dark) c = c >> 1 & 0x7F7F7F;
      const Uint32 v = SDL_MapRGB(f, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
      std::memcpy(out + size_t(dst_.x + dx) * f->BytesPerPixel, &v, f->BytesPerPixel);
    }
  }

  std::unique_ptr<WindowPixels> pixels_;
  const FrameView* frame_ = nullptr;  // during an update
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
  int width_ = 0, height_ = 0;
  SDL_Rect dst_{};
  Look look_;
  bool lookChanged_ = false;
  std::vector<Tap> rows_, columns_;
  std::vector<int> columnOf_, startOf_, endOf_;
  bool plainColumns_ = false;  // each window column from one picture column
  ColumnMap columnMap_;        // which one
  ChangeRects changeRects_;
  std::vector<SDL_Rect> rects_;
  bool all_ = true;
  TextLayer text_;
  bool textChanged_ = false;
  std::vector<SDL_Rect>
      textRects_;  // where the messages are on the surface  // the next present sends the whole window
};

}  // namespace

std::unique_ptr<Presenter> surfacePresenter(SDL_Window* window) { return surfacePresenter(windowPixels(window)); }

std::unique_ptr<Presenter> surfacePresenter(std::unique_ptr<WindowPixels> pixels) {
  return std::make_unique<SurfacePresenter>(std::move(pixels));
}

}  // namespace host
