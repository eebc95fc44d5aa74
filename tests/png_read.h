// PNG files as the tests read them, through libpng, which checks the
// signature, every chunk's checksum and the end of the file.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace host_test {

struct Png {
  png_uint_32 format = 0;  // as stored: PNG_FORMAT_RGB, PNG_FORMAT_RGB_COLORMAP, ...; 0 when unreadable
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;   // indices when colour-mapped, otherwise 8-bit RGB triples (or RGBA)
  std::vector<uint8_t> palette;  // 8-bit RGB triples when colour-mapped
};

enum class Alpha { dropped, kept };

// The whole file, decoded; a Png with format 0 when it is not a whole PNG.
// With Alpha::kept every picture comes as 8-bit RGBA quadruples.
inline Png readPng(const std::filesystem::path& p, Alpha alpha = Alpha::dropped) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, p.c_str())) return {};
  Png result;
  result.format = image.format;
  result.width = int(image.width);
  result.height = int(image.height);
  const bool mapped = alpha == Alpha::dropped && (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  image.format = alpha == Alpha::kept ? PNG_FORMAT_RGBA : mapped ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGB;
  result.pixels.resize(PNG_IMAGE_SIZE(image));
  if (mapped) result.palette.resize(PNG_IMAGE_COLORMAP_SIZE(image));
  const bool ok =
      png_image_finish_read(&image, nullptr, result.pixels.data(), 0, mapped ? result.palette.data() : nullptr) != 0;
  png_image_free(&image);
  if (!ok) return {};
  result.palette.resize(size_t(image.colormap_entries) * 3);
  return result;
}

}  // namespace host_test
