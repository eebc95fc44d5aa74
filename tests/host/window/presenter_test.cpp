// The window's picture without a GPU, drawn a frame at a time from only what
// changed: after every frame the pixels must be those a whole redraw gives,
// and every pixel that changed must be inside a rectangle sent to the
// display. The presenter draws into pixels in memory here, so no display is
// needed.
#include "host/window/presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "host/window/window_pixels.h"

namespace {

// Runs the same sequence of pictures through two presenters, one told to draw only the changed
// blocks and one told to redraw everything, and compares their surfaces byte for byte after each
// frame. Each presenter draws into a MemoryPixels, which lends it an SDL surface and records the
// rectangles passed to show. Between frames the test alters random dots and marks their blocks in
// the mask, which must cover every altered dot or the two surfaces may rightly differ. Copies of
// the bytes before and after a frame then tell whether a changed pixel lies outside the rectangles
// sent.
constexpr int WIDTH = 640, HEIGHT = 400;

// A surface in memory, and the rectangles last sent from it.
class MemoryPixels : public host::WindowPixels {
 public:
  MemoryPixels(int w, int h, Uint32 format)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format)) {}
  ~MemoryPixels() override { SDL_FreeSurface(surface_); }
  MemoryPixels(const MemoryPixels&) = delete;
  MemoryPixels& operator=(const MemoryPixels&) = delete;

  SDL_Surface* surface() override { return surface_; }
  // Replaces the list, so sent describes only the latest call. Showing everything is recorded as
  // one rectangle over the surface, so inside() needs no special case.
  void show() override { sent.assign(1, SDL_Rect{0, 0, surface_->w, surface_->h}); }
  void show(std::span<const SDL_Rect> rects) override { sent.assign(rects.begin(), rects.end()); }

  // The surface's bytes, row by row, without the padding.
  std::vector<uint8_t> bytes() const {
    const size_t row = size_t(surface_->w) * surface_->format->BytesPerPixel;
    std::vector<uint8_t> out(row * size_t(surface_->h));
    // Rows are copied one at a time because pitch may exceed the bytes a row uses: 640 pixels of
    // RGB565 use 1280 bytes, whatever the pitch.
    for (int y = 0; y < surface_->h; ++y)
      std::memcpy(out.data() + row * size_t(y),
                  static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch, row);
    return out;
  }

  std::vector<SDL_Rect> sent;

 private:
  SDL_Surface* surface_;
};

struct Drawn {
  // Borrowed: the presenter took ownership, so this may be used only while the presenter lives.
  MemoryPixels* pixels;
  std::unique_ptr<host::Presenter> presenter;
};

Drawn presenterOver(int w, int h, Uint32 format, const host::Look& look, bool withText) {
  auto pixels = std::make_unique<MemoryPixels>(w, h, format);
  MemoryPixels* p = pixels.get();
  Drawn d{p, host::surfacePresenter(std::move(pixels))};
  d.presenter->setLook(look);
  if (withText) {
    const host::TextBlock note{host::TextBlock::Corner::topLeft, {"paused at frame 700"}, 255};
    d.presenter->setText(std::span<const host::TextBlock>(&note, 1));
  }
  return d;
}

// Right and bottom edges are exclusive: {0, 0, 640, 480} holds x = 639 but not x = 640. An empty
// list holds nothing.
bool inside(int x, int y, const std::vector<SDL_Rect>& rects) {
  for (const SDL_Rect& r : rects)
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  return false;
}

TEST(HostWindowPresenter, ChangedBlocksGiveTheWholeRedrawAndAreSent) {
  struct Case {
    const char* what;
    int w, h;
    host::Look look;
    Uint32 format = SDL_PIXELFORMAT_RGB888;
    bool text = false;
  };
  const Case cases[] = {
      {"sharp, --scale 1", 640, 480, {host::Scaling::sharp, false}},
      {"sharp, --scale 2 (columns doubled)", 1280, 960, {host::Scaling::sharp, false}},
      {"sharp, columns blended", 1000, 750, {host::Scaling::sharp, false}},
      {"sharp, a wide window", 1500, 600, {host::Scaling::sharp, false}},
      {"sharp, fullscreen on 1920x1080 (columns and rows blended)", 1920, 1080, {host::Scaling::sharp, false}},
      {"sharp, fullscreen on 3840x2160", 3840, 2160, {host::Scaling::sharp, false}},
      {"sharp, fullscreen on 1920x1080 with scan lines", 1920, 1080, {host::Scaling::sharp, true}},
      {"nearest", 900, 700, {host::Scaling::nearest, false}},
      {"integer, black around", 1400, 1000, {host::Scaling::integer, false}},
      {"scan lines", 800, 600, {host::Scaling::sharp, true}},
      {"a 16-bit surface", 640, 480, {host::Scaling::sharp, false}, SDL_PIXELFORMAT_RGB565},
      {"a message over the picture", 640, 480, {host::Scaling::sharp, false}, SDL_PIXELFORMAT_RGB888, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixed seed gives each case the same pictures in each run, so a failing frame can be
    // reproduced.
    std::mt19937 random(7);
    std::vector<uint32_t> picture(size_t(WIDTH) * HEIGHT);
    for (uint32_t& p : picture) p = random() & 0xFFFFFF;
    std::vector<host::BlockMask> changed(HEIGHT, host::ALL_CHANGED);

    Drawn shown = presenterOver(c.w, c.h, c.format, c.look, c.text);
    Drawn whole = presenterOver(c.w, c.h, c.format, c.look, c.text);
    for (uint64_t n = 0; n < 12; ++n) {
      // Taken before update, which draws over the pixels of the previous frame.
      const std::vector<uint8_t> before = shown.pixels->bytes();
      const host::FrameView frame{n, WIDTH, HEIGHT, picture, changed, false};
      ASSERT_TRUE(shown.presenter->update(frame, false));
      shown.presenter->present();
      ASSERT_TRUE(whole.presenter->update(frame, true));
      whole.presenter->present();

      const std::vector<uint8_t> after = shown.pixels->bytes();
      ASSERT_EQ(after, whole.pixels->bytes()) << "frame " << n;
      // Frame 0 has no earlier picture to compare with, so only its pixels are checked.
      if (n > 0) {
        const int bpp = shown.pixels->surface()->format->BytesPerPixel;
        int64_t unsent = 0;
        for (int y = 0; y < c.h; ++y)
          for (int x = 0; x < c.w; ++x) {
            const size_t at = (size_t(y) * c.w + x) * bpp;
            // Sending more than changed is allowed; only a changed pixel that no rectangle holds
            // is counted.
            if (std::memcmp(&before[at], &after[at], bpp) != 0 && !inside(x, y, shown.pixels->sent)) ++unsent;
          }
        EXPECT_EQ(unsent, 0) << "frame " << n << ": changed pixels outside what was sent";
      }

      // The next frame: a few blocks change, some of them in rows that
      // touch, as a fish's do, and a whole line once.
      std::fill(changed.begin(), changed.end(), 0);
      const int blockDots = WIDTH / host::CHANGE_BLOCKS;
      for (int k = 0; k < 30; ++k) {
        const int y = int(random() % HEIGHT), b = int(random() % host::CHANGE_BLOCKS);
        const int rows = 1 + int(random() % 3);
        // Clipped at the last row: y = 399 with 3 rows alters row 399 alone.
        for (int r = y; r < std::min(HEIGHT, y + rows); ++r) {
          // Steps of 1 to 5 dots usually leave some of the block unaltered, yet its single bit
          // marks all of it.
          for (int d = 0; d < blockDots; d += 1 + int(random() % 5))
            picture[size_t(r) * WIDTH + size_t(b * blockDots + d)] = random() & 0xFFFFFF;
          // Or-ed in because several blocks may fall in one row. The 1 is widened to BlockMask
          // before the shift so that high block numbers keep their bit.
          changed[size_t(r)] |= host::BlockMask(1) << b;
        }
      }
      // Altered after frame 5 has been compared, so the full line is first drawn in frame 6.
      if (n == 5) {
        const int y = int(random() % HEIGHT);
        for (int x = 0; x < WIDTH; ++x) picture[size_t(y) * WIDTH + size_t(x)] = random() & 0xFFFFFF;
        changed[size_t(y)] = host::ALL_CHANGED;
      }
    }
  }
}

}  // namespace
