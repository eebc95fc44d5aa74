// PNG files as fishtank writes them, read back by libpng: every pixel and
// palette entry as given, whatever the size; an existing file kept when asked.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/files/png_file.h"
#include "host_process.h"
#include "png_read.h"

namespace {

namespace fs = std::filesystem;

using HostFilesPng = host_test::TempDirTest;

// A pattern in which neighbouring rows differ by every amount, up and down.
uint8_t patternAt(size_t i) { return uint8_t(i * 97 + (i / 7) * 31); }

// Pixel i packs pattern bytes 3i, 3i+1 and 3i+2 as red, green and blue from bit 16 down, so byte i
// of the picture read back must be patternAt(i). Pixel 1, for example, is 0x2384E5 and comes back
// as bytes 3 to 5: 0x23, 0x84, 0xE5.
TEST_F(HostFilesPng, RgbPicturesReadBackExactly) {
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{640, 3}}) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = uint32_t(patternAt(3 * i)) << 16 | uint32_t(patternAt(3 * i + 1)) << 8 | patternAt(3 * i + 2);
    // All three sizes go to one name, so the second and third writes also need the default to
    // replace a file that exists.
    const fs::path file = dir_ / "rgb.png";
    ASSERT_EQ(host::writePng(file.string(), host::RgbPicture{width, height, pixels}), "");
    const host_test::Png png = host_test::readPng(file);
    ASSERT_EQ(png.format, PNG_FORMAT_RGB) << width << "x" << height;
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    // The loop below runs over what was read, so without this check a short or empty result would
    // pass.
    ASSERT_EQ(png.pixels.size(), 3 * pixels.size());
    for (size_t i = 0; i < png.pixels.size(); ++i) ASSERT_EQ(png.pixels[i], patternAt(i)) << "byte " << i;
  }
}

TEST_F(HostFilesPng, IndexedPicturesKeepIndicesAndPalette) {
  std::array<uint8_t, 768> palette{};
  // Shifted by 5 so that the palette starts with 229 where the indices start with 0: one mistaken
  // for the other shows.
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = patternAt(i + 5);
  std::vector<uint8_t> indices(9 * 4);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = patternAt(i);
  const fs::path file = dir_ / "indexed.png";
  ASSERT_EQ(host::writePng(file.string(), host::IndexedPicture{9, 4, indices, palette}), "");
  const host_test::Png png = host_test::readPng(file);
  ASSERT_EQ(png.format, PNG_FORMAT_RGB_COLORMAP);
  EXPECT_EQ(png.width, 9);
  EXPECT_EQ(png.height, 4);
  EXPECT_EQ(png.pixels, indices);
  EXPECT_EQ(png.palette, std::vector<uint8_t>(palette.begin(), palette.end()));
}

TEST_F(HostFilesPng, AnExistingFileIsKeptOrReplacedAsAsked) {
  const fs::path file = dir_ / "taken.png";
  const std::vector<uint32_t> pixel = {0x102030};
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // writePng looks.
  std::ofstream(file) << "keep me";
  EXPECT_EQ(host::writePng(file.string(), host::RgbPicture{1, 1, pixel}, host::IfExists::keep), host::FILE_EXISTS);
  EXPECT_EQ(host_test::readFile(file), "keep me");
  EXPECT_EQ(host::writePng(file.string(), host::RgbPicture{1, 1, pixel}, host::IfExists::replace), "");
  EXPECT_EQ(host_test::readPng(file).pixels, (std::vector<uint8_t>{0x10, 0x20, 0x30}));
  // Counted after both the refused and the replacing write: only taken.png may be in the
  // directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "a temporary file is left";
}

}  // namespace
