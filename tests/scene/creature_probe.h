// Bound surfaces for driving the creatures directly, and a probe of what a
// call drew: the screen starts each call filled with a value no blit writes,
// so the pixels that changed are exactly the rectangle that was drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "assets/art_sheet.h"
#include "gfx/layers.h"

namespace creature_probe {

inline constexpr uint8_t UNTOUCHED = 0x20;  // bit 5: in no picture and no background

inline uint16_t screenOffset(int row, int column) { return uint16_t(320 * row + column); }

struct Surfaces {
  std::vector<uint8_t> screen = std::vector<uint8_t>(0x10000, UNTOUCHED);
  std::vector<uint8_t> back = std::vector<uint8_t>(0x10000, 0);
  gfx::Surface savedScreen = gfx::screen, savedBack = gfx::backBuffer;

  // A back buffer of ink and water in a ragged pattern, so that a blit that
  // fails to OR it in, or reads it at the wrong place, shows.
  Surfaces() {
    for (uint32_t o = 0; o < back.size(); ++o) back[o] = uint8_t(((o * 2654435761u) >> 24) & 0xC0);
    gfx::bindSurfaces(screen, back);
  }
  ~Surfaces() {
    gfx::screen = savedScreen;
    gfx::backBuffer = savedBack;
  }
  Surfaces(const Surfaces&) = delete;
  Surfaces& operator=(const Surfaces&) = delete;

  void forget() { std::fill(screen.begin(), screen.end(), UNTOUCHED); }

  // Since the last forget(), exactly the picture's rectangle at the offset was
  // written, each pixel the picture's OR the back buffer's, and nothing else.
  ::testing::AssertionResult drewOnly(const assets::SpriteFrame& f, uint16_t offset) const {
    std::vector<int> expected(0x10000, -1);
    for (uint32_t r = 0; r < f.height; ++r)
      for (uint32_t c = 0; c < 2u * f.widthWords; ++c) {
        const uint16_t o = uint16_t(offset + 320 * r + c);
        expected[o] = assets::sheetPixel(f.sheetOffset + 320 * r + c) | back[o];
      }
    for (uint32_t o = 0; o < 0x10000; ++o) {
      const int want = expected[o] < 0 ? UNTOUCHED : expected[o];
      if (screen[o] != want)
        return ::testing::AssertionFailure() << "offset " << o << " (row " << o / 320 << ", column " << o % 320
                                             << ") holds " << int(screen[o]) << ", expected " << want;
    }
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult drewNothing() const {
    for (uint32_t o = 0; o < 0x10000; ++o)
      if (screen[o] != UNTOUCHED) return ::testing::AssertionFailure() << "offset " << o << " was written";
    return ::testing::AssertionSuccess();
  }

  bool drewAnything() const { return !drewNothing(); }
};

}  // namespace creature_probe
