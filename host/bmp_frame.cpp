#include "host/bmp_frame.h"

#include <cstddef>

namespace host {
namespace {

constexpr size_t FILE_HEADER = 14;
constexpr size_t INFO_HEADER = 40;

uint8_t* put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  return p + 2;
}

uint8_t* put32(uint8_t* p, uint32_t v) { return put16(put16(p, v & 0xFFFF), v >> 16); }

}  // namespace

void writeBmp(const vpc::FrameImage& image, std::vector<uint8_t>& out) {
  const size_t width = size_t(image.width), height = size_t(image.height);
  const size_t row = (width * 3 + 3) / 4 * 4;  // rows are padded to whole words
  const size_t offset = FILE_HEADER + INFO_HEADER;
  out.resize(offset + row * height);
  uint8_t* p = out.data();
  *p++ = 'B';
  *p++ = 'M';
  p = put32(p, uint32_t(out.size()));
  p = put32(p, 0);  // reserved
  p = put32(p, uint32_t(offset));
  p = put32(p, INFO_HEADER);
  p = put32(p, uint32_t(width));
  p = put32(p, uint32_t(-int32_t(height)));  // negative: the first row is the top one
  p = put16(p, 1);                           // planes
  p = put16(p, 24);                          // bits a pixel
  p = put32(p, 0);                           // no compression
  p = put32(p, uint32_t(row * height));
  p = put32(p, 2835);  // 72 dots an inch, as most writers say
  p = put32(p, 2835);
  p = put32(p, 0);  // colours in a table: none
  p = put32(p, 0);
  const uint32_t* in = image.rgb.data();
  for (size_t y = 0; y < height; ++y) {
    uint8_t* o = out.data() + offset + y * row;
    for (size_t x = 0; x < width; ++x, o += 3) {
      const uint32_t c = *in++;
      o[0] = uint8_t(c);  // blue, green, red
      o[1] = uint8_t(c >> 8);
      o[2] = uint8_t(c >> 16);
    }
    for (size_t i = width * 3; i < row; ++i) out[offset + y * row + i] = 0;
  }
}

}  // namespace host
