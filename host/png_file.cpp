#include "host/png_file.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <vector>

#include "host/quoting.h"
#include "host/whole_file.h"

namespace host {
namespace {

// A picture as libpng takes it: rows of 8-bit indices or RGB triples.
struct Encoding {
  int width = 0;
  int height = 0;
  int colourType = PNG_COLOR_TYPE_RGB;
  std::span<const png_color> palette;  // for PNG_COLOR_TYPE_PALETTE
  const uint8_t* pixels = nullptr;
  size_t rowBytes = 0;
  int transparentIndex = -1;
};

// The encoded file, in a buffer reserved for the worst case, so that
// appending never allocates (and never throws through libpng).
struct Output {
  std::vector<uint8_t> bytes;
  std::string error;
};

void onPngError(png_structp png, png_const_charp message) {
  std::string& error = static_cast<Output*>(png_get_error_ptr(png))->error;
  if (error.empty()) error = message;
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
  std::vector<uint8_t>& bytes = static_cast<Output*>(png_get_io_ptr(png))->bytes;
  if (bytes.capacity() - bytes.size() < size) png_error(png, "picture too large");
  bytes.insert(bytes.end(), data, data + size);
}

void flushNothing(png_structp) {}

// The PNG file of the picture in `out.bytes`; false with `out.error` set.
// libpng reports errors by longjmp, so nothing with a destructor is made
// after the setjmp.
bool encode(const Encoding& picture, Output& out) {
  const size_t raw = size_t(picture.height) * (picture.rowBytes + 1);
  out.bytes.clear();
  out.bytes.reserve(raw + raw / 64 + 4096);
  std::vector<png_bytep> rows(size_t(picture.height));
  // Entries up to the transparent one are listed, all opaque but it.
  std::array<png_byte, 256> alpha;
  alpha.fill(255);
  if (picture.transparentIndex >= 0) alpha[size_t(picture.transparentIndex)] = 0;
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<png_bytep>(picture.pixels + y * picture.rowBytes);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, onPngError, onPngWarning);
  if (png == nullptr) {
    out.error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (out.error.empty()) out.error = "out of memory";
    return false;
  }
  png_set_write_fn(png, &out, appendBytes, flushNothing);
  png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, picture.colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (picture.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, picture.palette.data(), int(picture.palette.size()));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);  // filters rarely help indexed pictures
    if (picture.transparentIndex >= 0) png_set_tRNS(png, info, alpha.data(), picture.transparentIndex + 1, nullptr);
  }
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Encodes the picture and writes the file whole.
std::string encodeAndWrite(const std::string& path, IfExists ifExists, const Encoding& picture) {
  thread_local Output out;
  out.error.clear();
  if (!encode(picture, out)) return "cannot write " + host::quoted(path) + ": " + out.error;
  return writeWholeFile(path, out.bytes, ifExists);
}

}  // namespace

std::string writePng(const std::string& path, const IndexedPicture& picture, IfExists ifExists) {
  std::array<png_color, 256> palette{};
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = {picture.palette[3 * i], picture.palette[3 * i + 1], picture.palette[3 * i + 2]};
  return encodeAndWrite(path, ifExists,
                        {picture.width, picture.height, PNG_COLOR_TYPE_PALETTE, palette, picture.pixels.data(),
                         size_t(picture.width), picture.transparentIndex});
}

std::string writePng(const std::string& path, const RgbPicture& picture, IfExists ifExists) {
  thread_local std::vector<uint8_t> rgb;
  rgb.resize(picture.pixels.size() * 3);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    rgb[3 * i] = uint8_t(picture.pixels[i] >> 16);
    rgb[3 * i + 1] = uint8_t(picture.pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(picture.pixels[i]);
  }
  return encodeAndWrite(path, ifExists,
                        {picture.width, picture.height, PNG_COLOR_TYPE_RGB, {}, rgb.data(), size_t(picture.width) * 3});
}

}  // namespace host
