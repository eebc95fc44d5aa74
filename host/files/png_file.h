// PNG files, written whole or not at all.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/files/whole_file.h"

namespace host {

// 8-bit indexed, 256 palette entries of 8-bit red, green, blue.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::span<const uint8_t> pixels;  // width * height indices, row by row
  std::span<const uint8_t, 768> palette;
  int transparentIndex = -1;  // a palette index that shows nothing, or -1
};

// 8-bit RGB from 0x00RRGGBB words.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::span<const uint32_t> pixels;  // width * height, row by row
};

// Each writes the file under a temporary name in the same directory and
// renames it to `path` once complete, so no half-written file ever bears the
// final name. The same picture always gives the same bytes. Returns an error
// message, empty on success; with IfExists::keep an existing file stays and
// the message is FILE_EXISTS.
std::string writePng(const std::string& path, const IndexedPicture& picture, IfExists ifExists = IfExists::replace,
                     const Directory& dir = Directory::current());
std::string writePng(const std::string& path, const RgbPicture& picture, IfExists ifExists = IfExists::replace,
                     const Directory& dir = Directory::current());

}  // namespace host
