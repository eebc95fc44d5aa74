// The picture the page hands to its canvas: RGBA bytes, each pixel repeated
// across and down, and the rectangles changed since the last one it showed.
#include "host/web/canvas_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

namespace {

vpc::FrameImage frame(uint64_t number, int width, uint32_t colour) {
  vpc::FrameImage f;
  f.number = number;
  f.hasRendered = true;
  f.width = width;
  f.height = 400;
  f.rgb.assign(size_t(width) * 400, colour);
  return f;
}

std::vector<std::vector<int>> rectsOf(std::span<const host::Rect> rects) {
  std::vector<std::vector<int>> out;
  for (const host::Rect& r : rects) out.push_back({r.x, r.y, r.w, r.h});
  return out;
}

uint32_t canvasPixelAt(const host::CanvasPicture& p, int x, int y) {
  uint32_t v = 0;
  std::memcpy(&v, p.pixels().data() + (size_t(y) * size_t(p.canvasWidth()) + size_t(x)) * 4, 4);
  return v;
}

constexpr host::CanvasScale ONE{1, 1};

TEST(HostWebCanvasPicture, CanvasGetsRgbaBytesOfTheWholeFirstFrame) {
  host::CanvasPicture picture;
  const vpc::FrameImage f = frame(7, 720, 0x123456);
  picture.frameScanned(f);
  EXPECT_EQ(rectsOf(picture.update(ONE)), (std::vector<std::vector<int>>{{0, 0, 720, 400}}));
  EXPECT_EQ(picture.newest(), 7u);
  ASSERT_EQ(picture.pixels().size(), 720u * 400u * 4u);
  EXPECT_EQ((std::vector<uint8_t>(picture.pixels().begin(), picture.pixels().begin() + 4)),
            (std::vector<uint8_t>{0x12, 0x34, 0x56, 0xFF}));
  EXPECT_TRUE(picture.update(ONE).empty());  // nothing new since
}

TEST(HostWebCanvasPicture, CanvasKeepsTheChangesOfFramesItDidNotShow) {
  host::CanvasPicture picture;
  vpc::FrameImage f = frame(1, 640, 0);
  picture.frameScanned(f);
  picture.update(ONE);
  // Frame 2 changes row 10's second block and rows 11-12's third, and is
  // never handed over; frame 3 changes row 300's last block. All reach the
  // canvas with frame 3, rows next to each other as one band.
  f.number = 2;
  f.changesKnown = true;
  f.changedBlocks[10] = 0b10;
  f.changedBlocks[11] = f.changedBlocks[12] = 0b100;
  f.rgb[10 * 640 + 20] = 0xFF0000;
  picture.frameScanned(f);
  f.number = 3;
  f.changedBlocks = {};
  f.changedBlocks[300] = uint64_t(1) << 39;
  f.rgb[300 * 640 + 639] = 0x0000FF;
  picture.frameScanned(f);
  EXPECT_EQ(rectsOf(picture.update(ONE)), (std::vector<std::vector<int>>{{16, 10, 32, 3}, {624, 300, 16, 1}}));
  EXPECT_EQ(picture.newest(), 3u);
  const uint8_t* red = reinterpret_cast<const uint8_t*>(picture.pixels().data()) + (10 * 640 + 20) * 4;
  EXPECT_EQ((std::vector<uint8_t>(red, red + 4)), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
  EXPECT_NE(canvasPixelAt(picture, 639, 300), canvasPixelAt(picture, 638, 300));
  // A new size is a new picture, drawn whole.
  const vpc::FrameImage text = frame(4, 720, 0);
  picture.frameScanned(text);
  EXPECT_EQ(rectsOf(picture.update(ONE)), (std::vector<std::vector<int>>{{0, 0, 720, 400}}));
}

// Each pixel repeated across and down, at any scale and after a change of
// scale, equals the frame's pixel; the rectangles are in canvas pixels.
TEST(HostWebCanvasPicture, CanvasRepeatsEachPixelAcrossAndDown) {
  vpc::FrameImage f = frame(1, 640, 0x000000);
  for (size_t i = 0; i < f.rgb.size(); ++i) f.rgb[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;  // no two neighbours alike
  const auto expectPicture = [&](const host::CanvasPicture& p, host::CanvasScale s) {
    ASSERT_EQ(p.pixels().size(), size_t(640 * s.across) * size_t(400 * s.down) * 4);
    int wrong = 0;
    for (int y = 0; y < 400 * s.down; ++y) {
      for (int x = 0; x < 640 * s.across; ++x) {
        const uint32_t c = f.rgb[size_t(y / s.down) * 640 + size_t(x / s.across)];
        const uint8_t* px = p.pixels().data() + (size_t(y) * size_t(p.canvasWidth()) + size_t(x)) * 4;
        wrong += px[0] != (c >> 16 & 0xFF) || px[1] != (c >> 8 & 0xFF) || px[2] != (c & 0xFF) || px[3] != 0xFF;
      }
    }
    EXPECT_EQ(wrong, 0) << s.across << "x" << s.down;
  };
  const std::vector<host::CanvasScale> scales = {{2, 2}, {3, 2}, {2, 3}, {1, 1}, {5, 6}};
  for (const host::CanvasScale s : scales) {
    host::CanvasPicture picture;
    f.number = 1;
    f.changesKnown = false;
    picture.frameScanned(f);
    EXPECT_EQ(rectsOf(picture.update(s)), (std::vector<std::vector<int>>{{0, 0, 640 * s.across, 400 * s.down}}));
    EXPECT_EQ(picture.scale(), s);
    expectPicture(picture, s);
    // A change in row 7's fourth block reaches the canvas as its rows and columns.
    f.number = 2;
    f.changesKnown = true;
    f.changedBlocks = {};
    f.changedBlocks[7] = 0b1000;
    f.rgb[7 * 640 + 50] ^= 0xFFFFFF;
    picture.frameScanned(f);
    EXPECT_EQ(rectsOf(picture.update(s)),
              (std::vector<std::vector<int>>{{48 * s.across, 7 * s.down, 16 * s.across, s.down}}));
    expectPicture(picture, s);
    // Another scale: the picture shown, repeated anew, with nothing to update.
    EXPECT_TRUE(picture.rescale({3, 3}));
    EXPECT_FALSE(picture.rescale({3, 3}));
    expectPicture(picture, {3, 3});
    EXPECT_TRUE(picture.update({3, 3}).empty());
  }
}

}  // namespace
