// The program's icons: the sheet's goldfish, pixel for pixel at 32, and each
// larger size that picture enlarged by nearest neighbour.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/art_sheet.h"
#include "assets/palette.h"
#include "platform/dac.h"
#include "png_read.h"

namespace {

// A size of 0 means the picture could not be used, so callers assert the size before calling at(),
// which does no bounds check.
struct Icon {
  int size = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB; 0 where transparent
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(size) + size_t(x)]; }
};

Icon readIcon(int size) {
  const std::string name = std::to_string(size) + "x" + std::to_string(size) + "/fishtank.png";
  const host_test::Png png =
      host_test::readPng(std::filesystem::path(FISHTANK_ICON_DIR) / name, host_test::Alpha::kept);
  Icon icon;
  if (png.format == 0 || png.width != png.height) return icon;
  icon.size = png.width;
  for (size_t i = 0; i + 3 < png.pixels.size(); i += 4) {
    const uint8_t* p = &png.pixels[i];
    // A fully transparent pixel becomes 0 whatever colour the PNG stores under it, so it compares
    // equal to a blank sheet pixel. Partial alpha stays in the top byte and cannot match an opaque
    // colour.
    icon.pixels.push_back(p[3] == 0 ? 0u : uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
  }
  return icon;
}

// The goldfish facing left, as the sheet holds it, in the scene's colours.
uint32_t fishPixel(int x, int y) {
  const assets::SpriteFrame f = assets::GOLDFISH_FRAMES[0];
  const uint8_t v = assets::sheetPixel(f.sheetOffset + 320u * unsigned(y) + unsigned(x));
  if (v == 0) return 0;
  // A colour takes three palette bytes, so v = 5 reads bytes 15, 16 and 17. They are DAC levels
  // and must be scaled before they can equal PNG bytes.
  const auto c = [v](int k) { return uint32_t(vpc::scaleDacValue(assets::PALETTE[3 * v + k])); };
  return 0xFF000000u | c(0) << 16 | c(1) << 8 | c(2);
}

TEST(DistIcon, TheGoldfishAtThirtyTwoIsTheSheetsOwn) {
  const Icon icon = readIcon(32);
  ASSERT_EQ(icon.size, 32);
  const int width = 2 * assets::GOLDFISH_FRAMES[0].widthWords, height = assets::GOLDFISH_FRAMES[0].height;
  // Somewhere on the icon the whole frame stands, and nothing else.
  int found = 0;
  // Tries every height at which the frame fits, and up to two columns of sideways shift. With dx =
  // -2, frame columns 0 and 1 fall off the left edge and icon columns 30 and 31 must be
  // transparent if the frame is 32 wide.
  for (int dy = 0; dy + height <= 32; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      bool same = true;
      for (int y = 0; y < 32 && same; ++y)
        for (int x = 0; x < 32 && same; ++x) {
          const int fx = x - dx, fy = y - dy;
          const bool inFrame = fx >= 0 && fx < width && fy >= 0 && fy < height;
          same = icon.at(x, y) == (inFrame ? fishPixel(fx, fy) : 0u);
        }
      found += same;
    }
  // Zero means the fish differs or something else is drawn; more than one would leave its position
  // ambiguous.
  EXPECT_EQ(found, 1);
}

TEST(DistIcon, LargerSizesAreTheSamePictureByNearestNeighbour) {
  const Icon base = readIcon(32);
  ASSERT_EQ(base.size, 32);
  for (const int size : {48, 64, 128, 256}) {
    const Icon icon = readIcon(size);
    ASSERT_EQ(icon.size, size);
    int wrong = 0;
    // Integer division picks the source pixel: at size 48, columns 3 and 4 both read base column 2
    // and column 5 reads 3. The last column gives 31, so the base is never read out of range.
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) wrong += icon.at(x, y) != base.at(x * 32 / size, y * 32 / size);
    EXPECT_EQ(wrong, 0) << size;
  }
}

}  // namespace
