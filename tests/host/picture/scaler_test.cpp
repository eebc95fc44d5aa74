// The 4:3 scaler: area averaging that keeps whole pixels whole and the
// brightness as it was.
#include "host/picture/scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The output is sized to exactly outW * outH before scaling, and a new Scaler for each call keeps
// one case from affecting another.
std::vector<uint32_t> scaled(const std::vector<uint32_t>& in, int w, int h, int outW, int outH) {
  std::vector<uint32_t> out(size_t(outW) * outH);
  host::Scaler(w, h, outW, outH).scale(in, out);
  return out;
}

TEST(HostPictureScaler, WholeMultiplesRepeatPixels) {
  const std::vector<uint32_t> in = {0x102030, 0xFFFFFF, 0x000000, 0x80FF01};  // 2x2
  const std::vector<uint32_t> out = scaled(in, 2, 2, 4, 6);
  // Each input pixel fills 2 columns and 3 rows, so output (3, 4) must be in[1 * 2 + 1], 0x80FF01.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out[size_t(y) * 4 + x], in[size_t(y / 3) * 2 + x / 2]) << x << "," << y;
}

TEST(HostPictureScaler, RowsStraddlingAnEdgeMixInProportion) {
  // 5 lines to 6, as 400 to 480: output line o covers input [5o/6, 5(o+1)/6).
  std::vector<uint32_t> in(5, 0);
  in[1] = 0xF0F0F0;  // one light line among black ones
  const std::vector<uint32_t> out = scaled(in, 1, 5, 1, 6);
  EXPECT_EQ(out[0], 0u);
  // Of the 5/6 of a line covered, 1/6 is black and 4/6 light, giving 240 * 4/5 = 192; the
  // tolerance of 1 allows either rounding.
  EXPECT_NEAR(int(out[1] & 0xFF), 0xF0 * 4 / 5, 1) << "[5/6, 10/6): a fifth black, four fifths light";
  EXPECT_NEAR(int(out[2] & 0xFF), 0xF0 * 2 / 5, 1) << "[10/6, 15/6): two fifths light";
  // This line starts at 15/6, past the light line's end at 2.
  EXPECT_EQ(out[3], 0u);
}

TEST(HostPictureScaler, UniformPicturesStayUniformAtEverySize) {
  for (const auto& [w, h] : {std::pair{640, 400}, std::pair{720, 400}}) {
    for (const auto& [ow, oh] : {std::pair{640, 480}, std::pair{1280, 960}, std::pair{960, 720}}) {
      const std::vector<uint32_t> in(size_t(w) * h, 0x3C7AE1);
      const std::vector<uint32_t> out = scaled(in, w, h, ow, oh);
      // Equality is exact here, so shares that summed to slightly less than a whole would show as
      // a darker pixel.
      for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0x3C7AE1u) << w << "->" << ow << " at " << i;
    }
  }
}

TEST(HostPictureScaler, PackedRgbMatchesWords) {
  std::vector<uint32_t> in(720 * 400);
  // An odd multiplier keeps the low 24 bits distinct for all 288000 pixels, so a pixel taken from
  // the wrong place shows.
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  std::vector<uint8_t> packed(size_t(1280) * 960 * 3);
  host::Scaler scaler(720, 400, 1280, 960);
  scaler.scale(in, packed);
  const std::vector<uint32_t> words = scaled(in, 720, 400, 1280, 960);
  for (size_t i = 0; i < words.size(); ++i) {
    // Bytes go red, green, blue: 0x102030 is stored as 10 20 30.
    ASSERT_EQ(packed[3 * i], uint8_t(words[i] >> 16)) << i;
    ASSERT_EQ(packed[3 * i + 1], uint8_t(words[i] >> 8)) << i;
    ASSERT_EQ(packed[3 * i + 2], uint8_t(words[i])) << i;
  }
}

}  // namespace
