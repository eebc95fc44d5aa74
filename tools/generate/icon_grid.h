// The program's icon as a grid: the goldfish of the art sheet, centred on a
// transparent square and enlarged by nearest neighbour. The PNG icons
// (icon.cpp) and the page's SVG icon (icon_svg.cpp) are drawn from it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "assets/art_sheet.h"

namespace icon {

constexpr assets::SpriteFrame FISH = assets::GOLDFISH_FRAMES[0];
constexpr int FISH_WIDTH = 2 * FISH.widthWords;  // 32: the icon's grid
constexpr uint8_t CLEAR = 0;                     // the sheet's transparent index

inline uint8_t fishPixel(int x, int y) {
  return assets::sheetPixel(FISH.sheetOffset + 320u * unsigned(y) + unsigned(x));
}

struct Box {
  int left = FISH_WIDTH, top = FISH.height, right = 0, bottom = 0;  // right and bottom exclusive
};

inline Box fishBox() {
  Box b;
  for (int y = 0; y < FISH.height; ++y)
    for (int x = 0; x < FISH_WIDTH; ++x)
      if (fishPixel(x, y) != CLEAR) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
      }
  return b;
}

// The fish centred on a 32x32 grid, each grid cell size/32 pixels wide.
inline std::vector<uint8_t> icon(int size) {
  const Box b = fishBox();
  const int left = b.left - (FISH_WIDTH - (b.right - b.left)) / 2;
  const int top = b.top - (FISH_WIDTH - (b.bottom - b.top)) / 2;
  std::vector<uint8_t> pixels(size_t(size) * size_t(size), CLEAR);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int sx = left + x * FISH_WIDTH / size, sy = top + y * FISH_WIDTH / size;
      if (sx >= b.left && sx < b.right && sy >= b.top && sy < b.bottom)
        pixels[size_t(y) * size_t(size) + size_t(x)] = fishPixel(sx, sy);
    }
  return pixels;
}

}  // namespace icon
