// PNG files, written whole or not at all.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/files/deflate.h"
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
//
// A PngWriter keeps its buffers and its compressor from one picture to the
// next: a thread that writes many holds one.
class PngWriter {
 public:
  // The file's bytes, valid until the next call; empty when out of memory.
  std::span<const uint8_t> encode(const IndexedPicture& picture);
  std::span<const uint8_t> encode(const RgbPicture& picture);

  std::string write(const std::string& path, const IndexedPicture& picture, IfExists ifExists = IfExists::replace,
                    const Directory& dir = Directory::current());
  std::string write(const std::string& path, const RgbPicture& picture, IfExists ifExists = IfExists::replace,
                    const Directory& dir = Directory::current());

 private:
  std::span<const uint8_t> fileAround(int width, int height, uint8_t colourType, std::span<const uint8_t> palette,
                                      int transparentIndex);
  std::string writeFile(const std::string& path, std::span<const uint8_t> file, IfExists ifExists,
                        const Directory& dir);

  Deflater deflater_;
  std::vector<uint8_t> filtered_, file_;
};

// One picture, by a writer of its own.
std::string writePng(const std::string& path, const IndexedPicture& picture, IfExists ifExists = IfExists::replace,
                     const Directory& dir = Directory::current());
std::string writePng(const std::string& path, const RgbPicture& picture, IfExists ifExists = IfExists::replace,
                     const Directory& dir = Directory::current());

}  // namespace host
