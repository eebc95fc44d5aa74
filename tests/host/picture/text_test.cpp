// The host's messages over the picture: laid out in a corner of the picture
// area at a size that grows with it, in the VGA's font, wrapped to fit, and
// fading out at the end of their time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/picture/picture_text.h"
#include "platform/text_font.h"

namespace {

using host::PictureMessages;
using host::Rect;
using host::TextBlock;
using host::TextImage;
using Corner = TextBlock::Corner;
using namespace std::chrono_literals;

uint32_t at(const TextImage& image, int x, int y) { return image.argb[size_t(y) * size_t(image.where.w) + size_t(x)]; }

// At each size of picture area, the block sits in its corner and inside the
// area, and each font pixel is s x s image pixels of ink, the rest backdrop.
TEST(HostPictureText, BlocksAreTheFontScaledInTheirCorner) {
  struct Case {
    Rect area;
    int scale;
  };
  const Case cases[] = {
      {{0, 0, 640, 480}, 1},  {{0, 40, 640, 400}, 1},    {{0, 0, 320, 240}, 1},
      {{0, 0, 1280, 960}, 2}, {{240, 0, 1440, 1080}, 2}, {{0, 0, 2560, 1920}, 4},
  };
  const std::string text = "Hj?";
  for (const Case& c : cases) {
    for (const Corner corner : {Corner::bottomLeft, Corner::topLeft}) {
      SCOPED_TRACE(std::to_string(c.area.w) + "x" + std::to_string(c.area.h));
      EXPECT_EQ(host::textScale(c.area), c.scale);
      const TextImage image = host::drawTextBlock({corner, {text}, 255}, c.area);
      const int s = c.scale, pad = 4 * s, margin = 8 * s;
      const Rect& r = image.where;
      ASSERT_EQ(r.w, 3 * 8 * s + 2 * pad);
      ASSERT_EQ(r.h, 16 * s + 2 * pad);
      EXPECT_EQ(r.x, c.area.x + margin);
      EXPECT_EQ(r.y, corner == Corner::topLeft ? c.area.y + margin : c.area.y + c.area.h - margin - r.h);
      int64_t wrong = 0;
      for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
          const int gx = (x - pad) / s, gy = (y - pad) / s;
          const bool inText = x >= pad && y >= pad && gx < 3 * 8 && gy < 16;
          const auto glyph = static_cast<unsigned char>(text[size_t(inText ? gx / 8 : 0)]);
          const bool ink = inText && (vpc::TEXT_FONT[size_t(glyph) * 16 + size_t(gy)] & (0x80 >> (gx % 8))) != 0;
          wrong += at(image, x, y) != (ink ? 0xFF000000 | host::TEXT_INK : 176u << 24);
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Lines too long for the area break at a space, or within a word that has
// none; lines beyond the area's height are left out; nothing fits in a
// sliver; bytes outside printable ASCII show as '?'.
TEST(HostPictureText, LongLinesWrapAndWhatDoesNotFitIsLeftOut) {
  // 200 wide: (200 - 2 * (8 + 4)) / 8 = 22 columns.
  const Rect narrow{0, 0, 200, 480};
  const TextImage wrapped =
      host::drawTextBlock({Corner::bottomLeft, {"screenshot saved in /a/very/long/directory/name"}, 255}, narrow);
  EXPECT_EQ(wrapped.where.w, 22 * 8 + 8);  // "/a/very/long/directory", cut within the word
  EXPECT_EQ(wrapped.where.h, 3 * 16 + 8);  // and "screenshot saved in" before it, "/name" after
  const TextImage same = host::drawTextBlock(
      {Corner::bottomLeft, {"screenshot saved in", "/a/very/long/directory", "/name"}, 255}, narrow);
  EXPECT_EQ(wrapped.argb, same.argb);

  // 60 high: (60 - 24) / 16 = 2 lines.
  const TextImage cut = host::drawTextBlock({Corner::topLeft, {"one", "two", "three"}, 255}, {0, 0, 640, 60});
  EXPECT_EQ(cut.where.h, 2 * 16 + 8);
  EXPECT_TRUE(host::drawTextBlock({Corner::topLeft, {"x"}, 255}, {0, 0, 30, 480}).argb.empty());
  EXPECT_TRUE(host::drawTextBlock({Corner::topLeft, {}, 255}, {0, 0, 640, 480}).argb.empty());

  const Rect area{0, 0, 640, 480};
  EXPECT_EQ(host::drawTextBlock({Corner::topLeft, {"caf\xc3\xa9\t"}, 255}, area).argb,
            host::drawTextBlock({Corner::topLeft, {"caf???"}, 255}, area).argb);
}

TEST(HostPictureText, FadedBlocksAndBlending) {
  const TextImage half = host::drawTextBlock({Corner::topLeft, {"I"}, 128}, {0, 0, 640, 480});
  EXPECT_EQ(at(half, 0, 0), (176u * 128 / 255) << 24);             // the backdrop
  EXPECT_EQ(at(half, 4 + 3, 4 + 8), 128u << 24 | host::TEXT_INK);  // the I's stem
  struct Case {
    uint32_t argb, under, seen;
  };
  const Case cases[] = {
      {0xFF123456, 0xABCDEF, 0x123456},
      {0x00123456, 0xABCDEF, 0xABCDEF},
      {0x80FFFFFF, 0x000000, 0x808080},
      {0x80000000, 0xFF8000, 0x7F4000},
  };
  for (const Case& c : cases) EXPECT_EQ(host::blendOver(c.argb, c.under), c.seen) << std::hex << c.argb;
}

// A message stays at full strength, fades out over the last second of its
// time, and goes; a new one takes its place; taking one down takes only that
// one. The status line stays at the top.
TEST(HostPictureText, MessagesFadeAndGiveWay) {
  const PictureMessages::Clock::time_point t0{};
  PictureMessages m;
  EXPECT_TRUE(m.blocks(t0).empty());
  m.say("paused at frame 7\nsecond line", t0);
  struct Case {
    std::chrono::milliseconds after;
    int alpha;  // -1: no message
  };
  const Case cases[] = {{0ms, 255}, {2999ms, 255}, {3500ms, 127}, {3996ms, 1}, {4000ms, -1}, {9000ms, -1}};
  for (const Case& c : cases) {
    const std::vector<TextBlock> blocks = m.blocks(t0 + c.after);
    ASSERT_EQ(blocks.size(), c.alpha < 0 ? 0u : 1u) << c.after.count();
    if (c.alpha < 0) continue;
    EXPECT_EQ(blocks[0].corner, Corner::bottomLeft);
    EXPECT_EQ(blocks[0].lines, (std::vector<std::string>{"paused at frame 7", "second line"}));
    EXPECT_EQ(blocks[0].alpha, c.alpha) << c.after.count();
  }

  m.say("keys", t0, 10s);
  m.say("scaling: sharp", t0 + 1s);
  EXPECT_FALSE(m.withdraw("keys", t0 + 2s)) << "replaced already";
  ASSERT_EQ(m.blocks(t0 + 2s).size(), 1u);
  EXPECT_EQ(m.blocks(t0 + 2s)[0].lines.front(), "scaling: sharp");
  m.status("70.1 frames a second");
  EXPECT_TRUE(m.withdraw("scaling: sharp", t0 + 2s));
  EXPECT_FALSE(m.withdraw("scaling: sharp", t0 + 2s));
  const std::vector<TextBlock> status = m.blocks(t0 + 2s);
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0], (TextBlock{Corner::topLeft, {"70.1 frames a second"}, 255}));
}

// The layer draws its blocks again only when they, the area or the size
// of the letters change.
TEST(HostPictureText, LayerDrawsAgainOnlyWhenSomethingChanged) {
  host::TextLayer layer;
  const std::vector<TextBlock> one = {{Corner::bottomLeft, {"F3"}, 255}};
  EXPECT_FALSE(layer.set({})) << "nothing before, nothing now";
  EXPECT_TRUE(layer.set(one));
  EXPECT_FALSE(layer.set(one));
  const Rect small{0, 0, 640, 480}, large{0, 0, 1280, 960};
  EXPECT_EQ(layer.images(small, 1).at(0).where.w, 2 * 8 + 8);
  const uint64_t drawn = layer.drawings();
  layer.images(small, 1);
  EXPECT_EQ(layer.drawings(), drawn);
  EXPECT_EQ(layer.images(small, 2).at(0).where.w, 2 * (2 * 8 + 8));
  EXPECT_EQ(layer.drawings(), drawn + 1);
  EXPECT_EQ(layer.images(large, 2).at(0).where.w, 2 * (2 * 8 + 8));
  EXPECT_TRUE(layer.set({}));
  EXPECT_TRUE(layer.images(large, 2).empty());
}

// The letters' size comes from the 4:3 area of the window, so that the
// integer scaling's smaller picture area (1280x800 in 1080p) has them as
// large as the sharp one's (1440x1080).
TEST(HostPictureText, LettersAreSizedByTheWindowWhateverThePictureFills) {
  struct Case {
    int width, height, scale;
  };
  const Case cases[] = {{640, 480, 1},   {1280, 960, 2},  {1920, 1080, 2}, {1920, 1200, 2},
                        {2560, 1440, 3}, {3840, 2160, 4}, {300, 200, 1},   {1280, 400, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(host::textScaleForWindow(c.width, c.height), c.scale) << c.width << "x" << c.height;
    const int fourByThree = std::min(c.width, c.height * 4 / 3);
    EXPECT_EQ(host::textScaleForWindow(c.width, c.height), host::textScale({0, 0, fourByThree, fourByThree * 3 / 4}))
        << "as sharp's area has it, " << c.width << "x" << c.height;
  }
  const Rect integer{320, 140, 1280, 800};
  const TextImage inInteger = host::drawTextBlock({Corner::bottomLeft, {"scaling: integer"}, 255}, integer,
                                                  host::textScaleForWindow(1920, 1080));
  const TextImage inSharp = host::drawTextBlock({Corner::bottomLeft, {"scaling: integer"}, 255}, {240, 0, 1440, 1080});
  EXPECT_EQ(inInteger.where.w, inSharp.where.w);
  EXPECT_EQ(inInteger.argb, inSharp.argb);
}

// The middle dot of the window's hint is the VGA font's, one column wide.
TEST(HostPictureText, TheMiddleDotIsTheFontsOwn) {
  const Rect area{0, 0, 640, 480};
  const TextImage dot = host::drawTextBlock({Corner::topLeft, {"Esc \xC2\xB7 F1"}, 255}, area);
  EXPECT_EQ(dot.where.w, 8 * 8 + 8);
  int64_t wrong = 0;  // in the fifth column, the font's character 0xFA
  for (int gy = 0; gy < 16; ++gy)
    for (int gx = 0; gx < 8; ++gx) {
      const bool ink = (vpc::TEXT_FONT[0xFA * 16 + gy] & (0x80 >> gx)) != 0;
      wrong += (at(dot, 4 + 4 * 8 + gx, 4 + gy) == (0xFF000000 | host::TEXT_INK)) != ink;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_NE(dot.argb, host::drawTextBlock({Corner::topLeft, {"Esc ? F1"}, 255}, area).argb);
}

// While paused a mark of two bars stays in the top right corner, once no
// message is at the bottom; a message kept stays dim after its time until
// another is said, and comes back after that one.
TEST(HostPictureText, ThePauseMarkAndTheMessageKeptStay) {
  const PictureMessages::Clock::time_point t0{};
  PictureMessages m;
  m.paused(true);
  m.say("paused at frame 7", t0);
  const auto kinds = [&m](std::chrono::milliseconds after) {
    std::string out;
    for (const TextBlock& b : m.blocks(PictureMessages::Clock::time_point{} + after))
      out += (b.pauseMark ? "mark" : b.lines.front()) + "@" + std::to_string(b.alpha) + " ";
    return out;
  };
  EXPECT_EQ(kinds(0ms), "paused at frame 7@255 ");
  EXPECT_EQ(kinds(4000ms), "mark@255 ");
  m.paused(false);
  EXPECT_EQ(kinds(4000ms), "");
  m.sayAndKeep("the program has ended", t0 + 5s);
  EXPECT_EQ(kinds(5000ms), "the program has ended@255 ");
  EXPECT_EQ(kinds(8500ms), "the program has ended@" + std::to_string(112 + (255 - 112) / 2) + " ");
  EXPECT_EQ(kinds(60000ms), "the program has ended@112 ");
  m.say("screenshot saved in /tmp", t0 + 61s);
  m.paused(true);
  EXPECT_EQ(kinds(61000ms), "screenshot saved in /tmp@255 ");
  EXPECT_EQ(kinds(66000ms), "the program has ended@112 mark@255 ");

  const TextImage mark = host::drawTextBlock({Corner::topRight, {}, 255, true}, {240, 0, 1440, 1080}, 2);
  const Rect& r = mark.where;
  EXPECT_EQ(r.w, r.h);
  EXPECT_EQ(r.x + r.w, 240 + 1440 - 16);
  EXPECT_EQ(r.y, 16);
  int64_t ink = 0;
  for (const uint32_t p : mark.argb) ink += p == (0xFF000000 | host::TEXT_INK);
  EXPECT_EQ(ink, 2 * (4 * 2) * (12 * 2)) << "two bars of 4x12 font pixels";
}

}  // namespace
