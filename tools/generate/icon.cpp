// Build tool: the program's icon, the goldfish of the art sheet enlarged by
// nearest neighbour onto a transparent square: a PNG of one size, or the
// Windows programs' icon file with the sizes Windows shows, each a PNG.
//
//   fishtank_icon SIZE FILE.png
//   fishtank_icon ico FILE.ico
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "assets/palette.h"
#include "host/files/png_file.h"
#include "platform/dac.h"
#include "tools/generate/icon_grid.h"

namespace {

// The sizes of the Windows icon: the small icon, the icon, Explorer's
// medium and large icons.
constexpr std::array<int, 4> ICO_SIZES = {16, 32, 48, 256};

std::array<uint8_t, 768> palette() {
  std::array<uint8_t, 768> p{};
  std::transform(assets::PALETTE.begin(), assets::PALETTE.end(), p.begin(), vpc::scaleDacValue);
  return p;
}

void putLittleEndian(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// An icon file: its header, a directory entry for each image, then the
// images, which may be PNG files (Windows Vista on).
std::vector<uint8_t> icoFile(const std::array<uint8_t, 768>& colours) {
  std::vector<std::vector<uint8_t>> images;
  host::PngWriter png;
  for (int size : ICO_SIZES) {
    const std::vector<uint8_t> pixels = icon::icon(size);
    const std::span<const uint8_t> bytes = png.encode(host::IndexedPicture{size, size, pixels, colours, icon::CLEAR});
    if (bytes.empty()) return {};
    images.emplace_back(bytes.begin(), bytes.end());
  }
  std::vector<uint8_t> file;
  putLittleEndian(file, 0, 2);  // reserved
  putLittleEndian(file, 1, 2);  // an icon, not a cursor
  putLittleEndian(file, uint32_t(images.size()), 2);
  uint32_t offset = uint32_t(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const uint32_t side = ICO_SIZES[i] == 256 ? 0 : uint32_t(ICO_SIZES[i]);  // 0 stands for 256
    putLittleEndian(file, side, 1);
    putLittleEndian(file, side, 1);
    putLittleEndian(file, 0, 1);   // no palette of the icon's own
    putLittleEndian(file, 0, 1);   // reserved
    putLittleEndian(file, 1, 2);   // colour planes
    putLittleEndian(file, 32, 2);  // bits a pixel, as the PNG decodes
    putLittleEndian(file, uint32_t(images[i].size()), 4);
    putLittleEndian(file, offset, 4);
    offset += uint32_t(images[i].size());
  }
  for (const std::vector<uint8_t>& image : images) file.insert(file.end(), image.begin(), image.end());
  return file;
}

int fail(const std::string& error) {
  std::fprintf(stderr, "fishtank_icon: %s\n", error.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc == 3 ? argv[1] : "";
  if (what == "ico") {
    const std::vector<uint8_t> file = icoFile(palette());
    if (file.empty()) return fail("out of memory");
    if (const std::string e = host::writeWholeFile(argv[2], file, host::IfExists::replace); !e.empty()) return fail(e);
    return 0;
  }
  const int size = std::atoi(what.c_str());
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: fishtank_icon SIZE FILE.png (SIZE 16 to 1024 pixels) | fishtank_icon ico FILE.ico\n");
    return 2;
  }
  const std::vector<uint8_t> pixels = icon::icon(size);
  if (const std::string e = host::writePng(argv[2], host::IndexedPicture{size, size, pixels, palette(), icon::CLEAR});
      !e.empty())
    return fail(e);
  return 0;
}
