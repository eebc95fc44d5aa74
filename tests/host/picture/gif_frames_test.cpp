// Frames as a GIF's pictures: scaled by nearest pixel, indexed into a table
// of 256 distinct colours, as 8-bit BMP images.
#include "host/picture/gif_frames.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr size_t TABLE = 54;             // after the file and info headers
constexpr size_t PIXELS = TABLE + 1024;  // after 256 entries of four bytes

uint32_t entry(const std::vector<uint8_t>& bmp, size_t i) {
  const uint8_t* p = &bmp[TABLE + 4 * i];
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// What the picture shows at (x, y), through the table.
uint32_t shown(const std::vector<uint8_t>& bmp, int width, int x, int y) {
  const size_t row = (size_t(width) + 3) / 4 * 4;
  return entry(bmp, bmp[PIXELS + size_t(y) * row + size_t(x)]);
}

vpc::FrameImage frame(int width, int height, uint32_t (*colour)(int x, int y)) {
  vpc::FrameImage image;
  image.hasRendered = true;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.rgb.push_back(colour(x, y));
  return image;
}

TEST(HostPictureGifFrames, EveryPixelKeepsItsColourThroughADistinctTable) {
  // 20 columns of colours, each two pixels wide, in 10 bands of rows;
  // scaled to 30x25, every third column and the middle rows repeat.
  const vpc::FrameImage image = frame(40, 10, [](int x, int y) { return uint32_t(0x010203 * (x / 2 + 20 * y)); });
  for (const bool oneTable : {false, true}) {
    std::vector<uint32_t> colours;
    if (oneTable)
      for (const uint32_t c : image.rgb) colours.push_back(c);  // the same colour many times over is one entry
    host::GifFrames gif({30, 25}, colours);
    std::vector<uint8_t> bmp;
    gif.write(image, bmp);
    ASSERT_EQ(bmp.size(), PIXELS + 32 * 25);
    std::set<uint32_t> entries;
    for (size_t i = 0; i < 256; ++i) entries.insert(entry(bmp, i));
    EXPECT_EQ(entries.size(), 256u) << "the unused entries are colours of their own";
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 30; ++x)
        ASSERT_EQ(shown(bmp, 30, x, y), image.rgb[size_t((2 * y + 1) * 10 / 50) * 40 + size_t((2 * x + 1) * 40 / 60)])
            << x << "," << y;
  }
}

// At the frame's own width: runs of every length, rows that repeat the row
// above them, and one that differs from it in its last pixel only.
TEST(HostPictureGifFrames, EveryPixelKeepsItsColourAtTheFramesWidth) {
  const vpc::FrameImage image = frame(37, 12, [](int x, int y) {
    if (y == 9 && x == 36) return uint32_t(0x123456);  // row 9 but for its last pixel
    const int row = y % 2 == 1 ? y - 1 : y;            // odd rows repeat the one above
    return uint32_t(0x010101 * (x / (1 + row % 11) + 7 * row));
  });
  for (const bool oneTable : {false, true}) {
    std::vector<uint32_t> colours;
    if (oneTable) colours.assign(image.rgb.begin(), image.rgb.end());
    host::GifFrames gif({37, 15}, colours);
    std::vector<uint8_t> bmp;
    gif.write(image, bmp);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 37; ++x)
        ASSERT_EQ(shown(bmp, 37, x, y), image.rgb[size_t((2 * y + 1) * 12 / 30) * 37 + size_t(x)])
            << x << "," << y << (oneTable ? ", one table" : "");
  }
}

TEST(HostPictureGifFrames, ColoursBeyondAFullTableTakeTheNearest) {
  // 300 colours, one a column: the blues 0 to 255 fill the table; the 44
  // after them, green with blue 0 to 43, take the blue of theirs.
  const vpc::FrameImage image =
      frame(300, 1, [](int x, int) { return x < 256 ? uint32_t(x) : uint32_t(0x00FF00 + x - 256); });
  host::GifFrames gif({300, 1}, {});
  std::vector<uint8_t> bmp;
  gif.write(image, bmp);
  for (int x = 0; x < 300; ++x) EXPECT_EQ(shown(bmp, 300, x, 0), image.rgb[size_t(x % 256)]) << x;
}

}  // namespace
