#include "host/files/png_file.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/files/deflate.h"
#include "host/files/whole_file.h"
#include "host/process/quoting.h"

namespace host {
namespace {

// PNG's filter types: none, and each byte less the one above it.
constexpr uint8_t FILTER_NONE = 0;
constexpr uint8_t FILTER_UP = 2;

constexpr uint8_t COLOUR_RGB = 2;
constexpr uint8_t COLOUR_INDEXED = 3;

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// A chunk: length, type, data, and the CRC-32 of type and data.
void putChunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data) {
  putBigEndian(out, uint32_t(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian(out, crc32({out.data() + typeAt, out.size() - typeAt}));
}

}  // namespace

// The file around `filtered_`, the picture's rows each led by its filter
// type: 8 bits a sample, no interlacing.
std::span<const uint8_t> PngWriter::fileAround(int width, int height, uint8_t colourType,
                                               std::span<const uint8_t> palette, int transparentIndex) {
  const std::span<const uint8_t> compressed = deflater_.zlibStream(filtered_);
  if (compressed.empty()) return {};

  static constexpr std::array<uint8_t, 8> SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putBigEndian(header, uint32_t(width));
  putBigEndian(header, uint32_t(height));
  header.insert(header.end(), {8, colourType, 0, 0, 0});  // 8 bits a sample; deflate, PNG's filters, no interlacing
  file_.assign(SIGNATURE.begin(), SIGNATURE.end());
  putChunk(file_, "IHDR", header);
  if (!palette.empty()) putChunk(file_, "PLTE", palette);
  if (transparentIndex >= 0) {
    // The entries' opacities up to the transparent one, which is the last.
    std::vector<uint8_t> alpha(size_t(transparentIndex) + 1, 255);
    alpha.back() = 0;
    putChunk(file_, "tRNS", alpha);
  }
  putChunk(file_, "IDAT", compressed);
  putChunk(file_, "IEND", {});
  return file_;
}

std::string PngWriter::writeFile(const std::string& path, std::span<const uint8_t> file, IfExists ifExists,
                                 const Directory& dir) {
  if (file.empty()) return "cannot write " + host::quoted(dir.shown(path)) + ": out of memory";
  return writeWholeFile(path, file, ifExists, dir);
}

std::string PngWriter::write(const std::string& path, const IndexedPicture& picture, IfExists ifExists,
                             const Directory& dir) {
  return writeFile(path, encode(picture), ifExists, dir);
}

std::string PngWriter::write(const std::string& path, const RgbPicture& picture, IfExists ifExists,
                             const Directory& dir) {
  return writeFile(path, encode(picture), ifExists, dir);
}

// Filters rarely help indexed pictures: rows go as they are.
std::span<const uint8_t> PngWriter::encode(const IndexedPicture& picture) {
  const size_t width = size_t(picture.width);
  filtered_.resize((width + 1) * size_t(picture.height));
  for (size_t y = 0; y < size_t(picture.height); ++y) {
    uint8_t* out = filtered_.data() + y * (width + 1);
    out[0] = FILTER_NONE;
    std::memcpy(out + 1, picture.pixels.data() + y * width, width);
  }
  return fileAround(picture.width, picture.height, COLOUR_INDEXED, picture.palette, picture.transparentIndex);
}

// Each row less the row above (Up): a rendered picture shows each row of the
// display on two lines, so every second line becomes zeros, and much of the
// rest repeats the line above.
std::span<const uint8_t> PngWriter::encode(const RgbPicture& picture) {
  const size_t width = size_t(picture.width), rowBytes = 3 * width + 1;
  filtered_.resize(rowBytes * size_t(picture.height));
  for (size_t y = 0; y < size_t(picture.height); ++y) {
    const uint32_t* in = picture.pixels.data() + y * width;
    const uint32_t* above = y > 0 ? in - width : nullptr;
    uint8_t* out = filtered_.data() + y * rowBytes;
    *out++ = FILTER_UP;
    for (size_t x = 0; x < width; ++x) {
      const uint32_t up = above != nullptr ? above[x] : 0;
      *out++ = uint8_t((in[x] >> 16) - (up >> 16));
      *out++ = uint8_t((in[x] >> 8) - (up >> 8));
      *out++ = uint8_t(in[x] - up);
    }
  }
  return fileAround(picture.width, picture.height, COLOUR_RGB, {}, -1);
}

std::string writePng(const std::string& path, const IndexedPicture& picture, IfExists ifExists, const Directory& dir) {
  return PngWriter().write(path, picture, ifExists, dir);
}

std::string writePng(const std::string& path, const RgbPicture& picture, IfExists ifExists, const Directory& dir) {
  return PngWriter().write(path, picture, ifExists, dir);
}

}  // namespace host
