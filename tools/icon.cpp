// Build tool: the program's icon, the goldfish of the art sheet enlarged by
// nearest neighbour onto a transparent square.
//
//   fishtank_icon SIZE FILE
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/art_sheet.h"
#include "assets/palette.h"
#include "host/files/png_file.h"
#include "platform/dac.h"

namespace {

constexpr assets::SpriteFrame FISH = assets::GOLDFISH_FRAMES[0];
constexpr int FISH_WIDTH = 2 * FISH.widthWords;  // 32: the icon's grid
constexpr uint8_t CLEAR = 0;                     // the sheet's transparent index

uint8_t fishPixel(int x, int y) { return assets::sheetPixel(FISH.sheetOffset + 320u * unsigned(y) + unsigned(x)); }

struct Box {
  int left = FISH_WIDTH, top = FISH.height, right = 0, bottom = 0;  // right and bottom exclusive
};

Box fishBox() {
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
std::vector<uint8_t> icon(int size) {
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

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: fishtank_icon SIZE FILE (SIZE 16 to 1024 pixels)\n");
    return 2;
  }
  std::array<uint8_t, 768> palette{};
  std::transform(assets::PALETTE.begin(), assets::PALETTE.end(), palette.begin(), vpc::scaleDacValue);
  const std::vector<uint8_t> pixels = icon(size);
  if (const std::string e = host::writePng(argv[2], host::IndexedPicture{size, size, pixels, palette, CLEAR});
      !e.empty()) {
    std::fprintf(stderr, "fishtank_icon: %s\n", e.c_str());
    return 1;
  }
  return 0;
}
