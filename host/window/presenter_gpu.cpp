/*
 * Keeps the frame in a streaming texture at the frame's own size and builds the window's picture
 * from it anew on each present. An update only uploads pixels: everything after a new size,
 * otherwise one rectangle around the changes. A present then clears, copies the texture scaled,
 * darkens lines if the look asks for it, and lays the messages on top. The look and the text are
 * read at present time, so neither needs the frame uploaded again.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "host/window/presenter.h"

namespace host {
namespace {

// The rows from the first to the last changed one, and the blocks changed
// in any of them; empty when nothing changed.
struct ChangedArea {
  int y0 = 0, y1 = 0;  // [y0, y1)
  BlockMask blocks = 0;
};
// With rows 3 and 7 changed this gives y0 = 3 and y1 = 8, so the untouched rows between them are
// included. With no change y0 stays at the frame's height and y1 at 0, so callers must test blocks
// before using the rows.
ChangedArea changedArea(const FrameView& frame) {
  ChangedArea a{frame.height, 0, 0};
  for (int y = 0; y < frame.height; ++y) {
    const BlockMask m = frame.changed[size_t(y)];
    if (m == 0) continue;
    a.y0 = std::min(a.y0, y);
    a.y1 = y + 1;
    a.blocks |= m;
  }
  return a;
}

class GpuPresenter : public Presenter {
 public:
  explicit GpuPresenter(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    name_ = info.name != nullptr ? info.name : "?";
    canEnlarge_ = SDL_RenderTargetSupported(renderer);
  }
  ~GpuPresenter() override {
    // Textures go before the renderer, because SDL_DestroyRenderer frees those that are left and
    // their pointers would then dangle.
    dropTextTextures();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
    SDL_DestroyRenderer(renderer_);
  }
  const char* name() const override { return name_.c_str(); }
  // A new window size does not count here: the texture has the frame's size, and scaling happens
  // in present. After a failed creation the texture is null, so the next update starts afresh.
  bool needsEverything() const override { return texture_ == nullptr; }
  bool waitsForDisplay() const override { return true; }  // vsync
  void setLook(const Look& look) override { look_ = look; }
  bool setText(std::span<const TextBlock> blocks) override { return text_.set(blocks); }

  bool update(const FrameView& frame, bool everything) override {
    if (texture_ == nullptr || frame.width != width_ || frame.height != height_) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
      if (texture_ == nullptr) return false;
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
      width_ = frame.width;
      height_ = frame.height;
      // A new texture has undefined contents, so a partial upload would leave garbage around it.
      everything = true;
    }
    if (everything || frame.resized) {
      SDL_UpdateTexture(texture_, nullptr, frame.rgb.data(), frame.width * 4);
      return true;
    }
    // What changed, as one rectangle.
    const ChangedArea a = changedArea(frame);
    if (a.blocks == 0) return true;
    const Rect c = blocksAcross(a.blocks, frame.width, a.y0, a.y1);
    const SDL_Rect r{c.x, c.y, c.w, c.h};
    // The source starts at the rectangle's first pixel, but the pitch stays that of a full row. In
    // a frame 640 wide, a rectangle at x 16, y 10 starts at pixel 10 * 640 + 16 = 6416, with a
    // pitch of 2560 bytes.
    SDL_UpdateTexture(texture_, &r, frame.rgb.data() + size_t(c.y) * frame.width + c.x, frame.width * 4);
    return true;
  }

  void present() override {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const Rect area = pictureArea(look_.scaling, width_, height_, ow, oh);
    const SDL_Rect dst{area.x, area.y, area.w, area.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Also keeps the divisions below from a width_ of 0 before the first update.
    if (texture_ != nullptr) {
      SDL_Texture* source = texture_;
      bool smooth = false;
      // A 320x200 frame shown at 800x500 has the whole factor 2 both ways, but 640 is not 800, so
      // it is enlarged to 640x400 and smoothed from there. At 960x600 the factor 3 fits exactly
      // and nearest pixel is enough.
      if (look_.scaling == Scaling::sharp &&
          (width_ * (dst.w / width_) != dst.w || height_ * (dst.h / height_) != dst.h)) {
        smooth = true;  // not a whole multiple both ways
        if (SDL_Texture* enlarged = enlarge(dst.w / width_, dst.h / height_)) source = enlarged;
      }
      // Set on each present, since enlarge leaves the frame's texture on nearest. Linear is used
      // on it only when smoothing is wanted and there is no enlarged texture.
      SDL_SetTextureScaleMode(texture_, smooth && source == texture_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
      SDL_RenderCopy(renderer_, source, nullptr, &dst);
    }
    if (look_.scanlines) darkenEverySecondLine(dst);
    // Drawn after the scanlines, so that the messages are not darkened.
    drawText(area, textScaleForWindow(ow, oh));
    SDL_RenderPresent(renderer_);
  }

 private:
  // The messages, each a texture blended over the picture.
  void drawText(const Rect& area, int scale) {
    const std::vector<TextImage>& images = text_.images(area, scale);
    // Textures are made again only when the layer's drawing number has moved on; otherwise those
    // of the last present are reused.
    if (text_.drawings() != textDrawing_) {
      dropTextTextures();
      for (const TextImage& image : images) {
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.where.w,
                                           image.where.h);
        if (t != nullptr) {
          SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
          SDL_UpdateTexture(t, nullptr, image.argb.data(), image.where.w * 4);
        }
        // A failed texture is stored as null, so that indices still match the layer's images.
        textTextures_.push_back(t);
      }
      textDrawing_ = text_.drawings();
    }
    for (size_t i = 0; i < images.size(); ++i) {
      if (textTextures_[i] == nullptr) continue;
      const Rect& w = images[i].where;
      const SDL_Rect r{w.x, w.y, w.w, w.h};
      SDL_RenderCopy(renderer_, textTextures_[i], nullptr, &r);
    }
  }

  void dropTextTextures() {
    for (SDL_Texture* t : textTextures_)
      if (t != nullptr) SDL_DestroyTexture(t);
    textTextures_.clear();
  }

  // The frame repeated fx times across and fy times down (nearest pixel),
  // to be smoothed from there to the window; null when the plain texture
  // will do.
  SDL_Texture* enlarge(int fx, int fy) {
    // The factor is 0 when the window is smaller than the frame in that direction.
    fx = std::max(fx, 1);
    fy = std::max(fy, 1);
    if (!canEnlarge_ || (fx == 1 && fy == 1)) return nullptr;
    // The texture is kept while its size fits, but its contents are drawn again on each call.
    if (enlarged_ == nullptr || enlargedW_ != fx * width_ || enlargedH_ != fy * height_) {
      if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
      enlarged_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, fx * width_, fy * height_);
      if (enlarged_ == nullptr) {
        // Not tried again in this presenter: from now on present smooths the frame's own texture.
        canEnlarge_ = false;
        return nullptr;
      }
      SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
      enlargedW_ = fx * width_;
      enlargedH_ = fy * height_;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(renderer_, enlarged_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    // Back to the window, or the rest of present would draw into the texture.
    SDL_SetRenderTarget(renderer_, nullptr);
    return enlarged_;
  }

  void darkenEverySecondLine(const SDL_Rect& dst) {
    lines_.clear();
    // Counted from the picture's top, not the window's: a picture 5 high gets rows 1 and 3
    // darkened.
    for (int y = 1; y < dst.h; y += 2) lines_.push_back({dst.x, dst.y + y, dst.w, 1});
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Black at alpha 128 of 255 leaves about half the brightness.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 128);
    SDL_RenderFillRects(renderer_, lines_.data(), int(lines_.size()));
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  }

  SDL_Renderer* renderer_;
  std::string name_;
  Look look_;
  bool canEnlarge_ = false;
  std::vector<SDL_Rect> lines_;
  SDL_Texture* texture_ = nullptr;
  // The size of texture_, changed only once a new one has been made.
  int width_ = 0, height_ = 0;
  SDL_Texture* enlarged_ = nullptr;
  int enlargedW_ = 0, enlargedH_ = 0;
  TextLayer text_;
  std::vector<SDL_Texture*> textTextures_;  // one for each of the layer's images
  uint64_t textDrawing_ = 0;                // the layer's drawing they were made from
};

}  // namespace

std::unique_ptr<Presenter> gpuPresenter(SDL_Renderer* renderer) { return std::make_unique<GpuPresenter>(renderer); }

}  // namespace host
