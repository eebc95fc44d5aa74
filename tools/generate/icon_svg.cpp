// Build tool: the program's icon for the browser page, as SVG: one path a
// colour, each run of it along a row of the icon's grid a rectangle, so
// that it stays sharp at any size.
//
//   fishtank_icon_svg FILE
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "assets/palette.h"
#include "platform/dac.h"
#include "tools/generate/icon_grid.h"

namespace {

std::string colour(uint8_t index) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", vpc::scaleDacValue(assets::PALETTE[index * 3u]),
                vpc::scaleDacValue(assets::PALETTE[index * 3u + 1]),
                vpc::scaleDacValue(assets::PALETTE[index * 3u + 2]));
  return text;
}

std::string svg() {
  constexpr int size = icon::FISH_WIDTH;
  const std::vector<uint8_t> pixels = icon::icon(size);
  std::map<uint8_t, std::string> paths;  // by palette index
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size;) {
      const uint8_t c = pixels[size_t(y * size + x)];
      int end = x + 1;
      while (end < size && pixels[size_t(y * size + end)] == c) ++end;
      if (c != icon::CLEAR)
        paths[c] += "M" + std::to_string(x) + " " + std::to_string(y) + "h" + std::to_string(end - x) + "v1h-" +
                    std::to_string(end - x) + "z";
      x = end;
    }
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(size) + " " +
                    std::to_string(size) + "\" shape-rendering=\"crispEdges\">\n";
  for (const auto& [c, d] : paths) out += "<path fill=\"" + colour(c) + "\" d=\"" + d + "\"/>\n";
  return out + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fishtank_icon_svg FILE\n");
    return 2;
  }
  const std::string part = std::string(argv[1]) + ".part";
  std::ofstream file(part, std::ios::binary);
  file << svg();
  file.close();
  if (!file || std::rename(part.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "fishtank_icon_svg: cannot write %s\n", argv[1]);
    std::remove(part.c_str());
    return 1;
  }
  return 0;
}
