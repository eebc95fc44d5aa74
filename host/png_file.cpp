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

#include "host/quoting.h"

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
  std::string& m = static_cast<PngErrors*>(png_get_error_ptr(png))->message;
  if (m.empty()) m = message;
  png_longjmp(png, 1);
}

// libpng's own writer reports any failure as "Write Error"; this one tells
// what failed (a full disk, say).
void writeBytes(png_structp png, png_bytep data, png_size_t size) {
  FILE* file = static_cast<FILE*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, size, file) == size) return;
  static_cast<PngErrors*>(png_get_error_ptr(png))->message = std::strerror(errno);
  png_error(png, "write failed");
}

void flushBytes(png_structp png) { std::fflush(static_cast<FILE*>(png_get_io_ptr(png))); }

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
  png_set_write_fn(png, file, writeBytes, flushBytes);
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

std::string writeAtomically(const std::string& path, IfExists ifExists, int width, int height, int colourType,
                            std::span<const png_color> palette, const std::function<const uint8_t*(int)>& row) {
  const std::string temporary = temporaryNameFor(path);
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot create " + quoted(temporary) + ": " + std::strerror(errno);
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int e = errno;
    close(fd);
    unlink(temporary.c_str());
    return "cannot write " + quoted(temporary) + ": " + std::strerror(e);
  }
  PngErrors errors;
  const bool encoded = encode(file, width, height, colourType, palette, row, errors);
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  int fileErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (flushed && !closed) fileErrno = errno;
  if (!encoded || !flushed || !closed) {
    unlink(temporary.c_str());
    return "cannot write " + quoted(path) + ": " + (!encoded ? errors.message : std::string(std::strerror(fileErrno)));
  }
  return publishFile(temporary, path, ifExists);
}

}  // namespace

// Gives the complete file its name: rename replaces, link never does.
std::string publishFile(const std::string& temporary, const std::string& path, IfExists ifExists) {
  if (ifExists == IfExists::keep) {
    const int linked = link(temporary.c_str(), path.c_str());
    const int e = errno;
    // File systems without hard links: look, then rename.
    const bool noLinks = linked != 0 && (e == EPERM || e == ENOTSUP || e == ENOSYS);
    if (!noLinks || access(path.c_str(), F_OK) == 0) {
      unlink(temporary.c_str());
      if (linked == 0) return "";
      if (e == EEXIST || noLinks) return FILE_EXISTS;
      return "cannot name " + quoted(path) + ": " + std::strerror(e);
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int e = errno;
    unlink(temporary.c_str());
    return "cannot rename " + quoted(temporary) + " to " + quoted(path) + ": " + std::strerror(e);
  }
  return "";
}

std::string writePng(const std::string& path, const IndexedPicture& picture, IfExists ifExists) {
  std::array<png_color, 256> palette{};
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = {picture.palette[3 * i], picture.palette[3 * i + 1], picture.palette[3 * i + 2]};
  return writeAtomically(path, ifExists, picture.width, picture.height, PNG_COLOR_TYPE_PALETTE, palette,
                         [&picture](int y) { return picture.pixels.data() + size_t(y) * picture.width; });
}

std::string writePng(const std::string& path, const RgbPicture& picture, IfExists ifExists) {
  std::vector<uint8_t> line(size_t(picture.width) * 3);
  return writeAtomically(path, ifExists, picture.width, picture.height, PNG_COLOR_TYPE_RGB, {}, [&](int y) {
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
