#include "host/picture/bmp_frame.h"

#include <cstddef>
#include <cstring>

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

// Rows are padded to whole words.
size_t rowBytes(size_t width, size_t bitsPerPixel) { return (width * bitsPerPixel / 8 + 3) / 4 * 4; }

// The headers and the colour table; where the rows begin.
uint8_t* start(size_t width, size_t height, size_t bitsPerPixel, std::span<const uint32_t> table,
               std::vector<uint8_t>& out) {
  const size_t row = rowBytes(width, bitsPerPixel);
  const size_t offset = FILE_HEADER + INFO_HEADER + table.size() * 4;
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
  p = put16(p, uint32_t(bitsPerPixel));
  p = put32(p, 0);  // no compression
  p = put32(p, uint32_t(row * height));
  p = put32(p, 2835);  // 72 dots an inch, as most writers say
  p = put32(p, 2835);
  p = put32(p, uint32_t(table.size()));  // colours in the table
  p = put32(p, 0);
  for (const uint32_t c : table) p = put32(p, c & 0xFFFFFF);  // blue, green, red, nothing
  return p;
}

}  // namespace

void writeBmp(const vpc::FrameImage& image, std::vector<uint8_t>& out) {
  const size_t width = size_t(image.width), height = size_t(image.height), row = rowBytes(width, 24);
  uint8_t* const rows = start(width, height, 24, {}, out);
  const uint32_t* in = image.rgb.data();
  for (size_t y = 0; y < height; ++y) {
    uint8_t* o = rows + y * row;
    for (size_t x = 0; x < width; ++x, o += 3) {
      const uint32_t c = *in++;
      o[0] = uint8_t(c);  // blue, green, red
      o[1] = uint8_t(c >> 8);
      o[2] = uint8_t(c >> 16);
    }
    std::memset(o, 0, row - width * 3);
  }
}

void writeIndexedBmp(std::span<const uint8_t> indices, int width, int height, std::span<const uint32_t> table,
                     std::vector<uint8_t>& out) {
  const size_t w = size_t(width), row = rowBytes(w, 8);
  uint8_t* const rows = start(w, size_t(height), 8, table, out);
  for (size_t y = 0; y < size_t(height); ++y) {
    std::memcpy(rows + y * row, indices.data() + y * w, w);
    std::memset(rows + y * row + w, 0, row - w);
  }
}

}  // namespace host
