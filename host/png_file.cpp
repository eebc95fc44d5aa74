#include "host/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace host {
namespace {

std::string temporaryNameFor(const std::string& path) {
  static std::atomic<uint64_t> counter{0};
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

struct PngErrors {
  std::string message;
};

void onPngError(png_structp png, png_const_charp message) {
  static_cast<PngErrors*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Encodes to an open file; false with `errors` set on failure. Kept free of
// C++ objects with destructors, as libpng reports errors by longjmp.
bool encode(FILE* file, int width, int height, int colourType, std::span<const png_color> palette,
            const std::function<const uint8_t*(int)>& row, PngErrors& errors) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, onPngError, onPngWarning);
  if (png == nullptr) {
    errors.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (errors.message.empty()) errors.message = "out of memory";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);  // filters rarely help indexed pictures
  }
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, row(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string writeAtomically(const std::string& path, int width, int height, int colourType,
                            std::span<const png_color> palette, const std::function<const uint8_t*(int)>& row) {
  const std::string temporary = temporaryNameFor(path);
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot create " + temporary + ": " + std::strerror(errno);
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int e = errno;
    close(fd);
    unlink(temporary.c_str());
    return "cannot write " + temporary + ": " + std::strerror(e);
  }
  PngErrors errors;
  const bool encoded = encode(file, width, height, colourType, palette, row, errors);
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const int flushErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!encoded || !flushed || !closed) {
    unlink(temporary.c_str());
    return "cannot write " + path + ": " + (!encoded ? errors.message : std::string(std::strerror(flushErrno)));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int e = errno;
    unlink(temporary.c_str());
    return "cannot rename " + temporary + " to " + path + ": " + std::strerror(e);
  }
  return "";
}

}  // namespace

std::string writePng(const std::string& path, const IndexedPicture& picture) {
  std::array<png_color, 256> palette{};
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = {picture.palette[3 * i], picture.palette[3 * i + 1], picture.palette[3 * i + 2]};
  return writeAtomically(path, picture.width, picture.height, PNG_COLOR_TYPE_PALETTE, palette,
                         [&picture](int y) { return picture.pixels.data() + size_t(y) * picture.width; });
}

std::string writePng(const std::string& path, const RgbPicture& picture) {
  std::vector<uint8_t> line(size_t(picture.width) * 3);
  return writeAtomically(path, picture.width, picture.height, PNG_COLOR_TYPE_RGB, {}, [&](int y) {
    const uint32_t* in = picture.pixels.data() + size_t(y) * picture.width;
    for (int x = 0; x < picture.width; ++x) {
      line[3 * x] = uint8_t(in[x] >> 16);
      line[3 * x + 1] = uint8_t(in[x] >> 8);
      line[3 * x + 2] = uint8_t(in[x]);
    }
    return line.data();
  });
}

}  // namespace host
