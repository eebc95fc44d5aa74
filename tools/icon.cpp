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

#include "assets/palette.h"
#include "host/files/png_file.h"
#include "platform/dac.h"
#include "tools/icon_grid.h"

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: fishtank_icon SIZE FILE (SIZE 16 to 1024 pixels)\n");
    return 2;
  }
  std::array<uint8_t, 768> palette{};
  std::transform(assets::PALETTE.begin(), assets::PALETTE.end(), palette.begin(), vpc::scaleDacValue);
  const std::vector<uint8_t> pixels = icon::icon(size);
  if (const std::string e = host::writePng(argv[2], host::IndexedPicture{size, size, pixels, palette, icon::CLEAR});
      !e.empty()) {
    std::fprintf(stderr, "fishtank_icon: %s\n", e.c_str());
    return 1;
  }
  return 0;
}
