// Captured frames as the writer's workers write them: each file shows its
// own frame, only the pictures asked for are written, and the writer fills
// the frames it has made again instead of making one a frame.
#include "host/files/frame_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "host_process.h"
#include "platform/dac.h"
#include "png_read.h"

namespace {

namespace fs = std::filesystem;

using HostFilesFrameWriter = host_test::TempDirTest;

uint8_t patternAt(uint64_t frame, size_t i) { return uint8_t(frame * 13 + i * 7 + i / 5); }

// Frame n with both pictures, of a size that changes from frame to frame
// and is not always a whole number of vector registers.
vpc::FrameImage frameImage(uint64_t n) {
  vpc::FrameImage image;
  image.number = n;
  image.hasRendered = true;
  image.width = int(16 + 7 * (n % 3));
  image.height = 5;
  image.rgb.resize(size_t(image.width) * size_t(image.height));
  for (size_t i = 0; i < image.rgb.size(); ++i)
    image.rgb[i] =
        uint32_t(patternAt(n, 3 * i)) << 16 | uint32_t(patternAt(n, 3 * i + 1)) << 8 | patternAt(n, 3 * i + 2);
  image.hasRaw = true;
  for (size_t i = 0; i < image.raw.size(); ++i) image.raw[i] = patternAt(n + 1, i);
  for (size_t i = 0; i < image.rawPalette.size(); ++i) image.rawPalette[i] = uint8_t(patternAt(n + 2, i) & 0x3F);
  return image;
}

TEST_F(HostFilesFrameWriter, EachFileShowsItsFrameAndTheWriterUsesItsFramesAgain) {
  constexpr uint64_t FRAMES = 80;
  struct Case {
    vpc::Capture kind;
    size_t threads;  // 0: write() writes the files itself
  };
  const Case cases[] = {{vpc::Capture::rendered, 3},
                        {vpc::Capture::raw, 3},
                        {vpc::Capture::both, 3},
                        {vpc::Capture::both, 0},
                        {vpc::Capture::rendered, host::defaultCaptureThreads()}};
  for (const auto& [kind, threads] : cases) {
    const fs::path dir = dir_ / (std::to_string(int(kind)) + "-" + std::to_string(threads));
    fs::create_directory(dir);
    host::FrameWriter writer(dir.string(), kind, false, threads);
    for (uint64_t n = 0; n < FRAMES; ++n) writer.write(frameImage(n), [] { return true; });
    ASSERT_EQ(writer.finish(), "");
    EXPECT_LE(writer.framesMade(), writer.mostFrames()) << int(kind) << ", " << threads << " threads";
    ASSERT_LT(writer.mostFrames(), FRAMES);

    for (uint64_t n = 0; n < FRAMES; ++n) {
      const vpc::FrameImage expected = frameImage(n);
      const fs::path rendered = dir / host::captureFileName(false, n), raw = dir / host::captureFileName(true, n);
      ASSERT_EQ(fs::exists(rendered), vpc::includesRendered(kind)) << n;
      ASSERT_EQ(fs::exists(raw), vpc::includesRaw(kind)) << n;
      if (vpc::includesRendered(kind)) {
        const host_test::Png png = host_test::readPng(rendered);
        ASSERT_EQ(png.width, expected.width) << n;
        ASSERT_EQ(png.pixels.size(), 3 * expected.rgb.size()) << n;
        for (size_t i = 0; i < png.pixels.size(); ++i) ASSERT_EQ(png.pixels[i], patternAt(n, i)) << n << ", byte " << i;
      }
      if (vpc::includesRaw(kind)) {
        const host_test::Png png = host_test::readPng(raw);
        ASSERT_EQ(png.pixels, std::vector<uint8_t>(expected.raw.begin(), expected.raw.end())) << n;
        ASSERT_EQ(png.palette.size(), 768u) << n;
        for (size_t i = 0; i < 768; ++i) ASSERT_EQ(png.palette[i], vpc::scaleDacValue(expected.rawPalette[i])) << n;
      }
    }
  }
}

// A frame without a rendered picture (one of text mode's has no raw one)
// gives only the file it has, after frames that had both.
TEST_F(HostFilesFrameWriter, AFrameGivesOnlyThePicturesItHas) {
  host::FrameWriter writer(dir_.string(), vpc::Capture::both, false);
  for (uint64_t n = 0; n < 40; ++n) {
    vpc::FrameImage image = frameImage(n);
    image.hasRendered = n % 2 == 0;
    image.hasRaw = n % 2 == 1;
    writer.write(image, [] { return true; });
  }
  ASSERT_EQ(writer.finish(), "");
  for (uint64_t n = 0; n < 40; ++n) {
    EXPECT_EQ(fs::exists(dir_ / host::captureFileName(false, n)), n % 2 == 0) << n;
    EXPECT_EQ(fs::exists(dir_ / host::captureFileName(true, n)), n % 2 == 1) << n;
  }
}

}  // namespace
