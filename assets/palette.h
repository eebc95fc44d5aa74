// The scene's 256 colours, 6-bit red, green, blue each, in index order.
#pragma once

#include <array>
#include <cstdint>

namespace assets {

// clang-format off
inline constexpr std::array<uint8_t, 96> BASE_COLOURS = {
    0,  0,  0,   28, 0,  0,   32, 5,  1,   36, 11, 3,   41, 19, 7,   45, 27, 10,  50, 36, 15,  54, 45, 19,
    58, 54, 25,  63, 63, 31,  15, 15, 15,  24, 24, 24,  34, 34, 34,  43, 43, 43,  0,  0,  0,   63, 63, 63,
    23, 47, 63,  15, 40, 57,  8,  34, 51,  3,  28, 45,  0,  23, 39,  0,  56, 0,   0,  48, 0,   1,  40, 0,
    1,  32, 0,   1,  25, 0,   52, 31, 63,  45, 21, 54,  39, 13, 46,  34, 6,  38,  28, 2,  30,  22, 0,  22};
// clang-format on

// The base block repeats for ink (0x40), water (0x80) and ink in water (0xC0),
// where colour 14 turns from black to a light grey; entry 0 of each block is
// the layer's own colour.
inline constexpr std::array<uint8_t, 768> PALETTE = [] {
  std::array<uint8_t, 768> p{};
  for (int block = 0; block < 4; ++block) {
    for (int n = 1; n < 32; ++n) {
      for (int c = 0; c < 3; ++c) p[3 * (64 * block + n) + c] = BASE_COLOURS[3 * n + c];
      if (block != 0 && n == 14)
        for (int c = 0; c < 3; ++c) p[3 * (64 * block + n) + c] = 53;
    }
  }
  const auto set = [&p](int e, uint8_t r, uint8_t g, uint8_t b) {
    p[3 * e] = r;
    p[3 * e + 1] = g;
    p[3 * e + 2] = b;
  };
  set(0x40, 63, 0, 0);
  set(0xC0, 63, 0, 0);
  set(0x80, 37, 12, 39);
  set(0xFF, 63, 63, 63);
  return p;
}();

}  // namespace assets
