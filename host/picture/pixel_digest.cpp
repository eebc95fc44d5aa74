/*
 * Computes SHA-256 digests of pictures from their size and colours. add() feeds one frame after
 * another into a running hash, while frameHex() uses a fresh one; both go through lay(), so the
 * byte layout is the same.
 */
#include "host/picture/pixel_digest.h"

#include <array>

namespace host {

// The size goes in first, low byte first, so that 2x3 and 3x2 pictures of the same pixels differ.
// The pixels' top byte is left out.
void PixelDigest::lay(const vpc::FrameImage& image, Sha256& into, std::vector<uint8_t>& row) {
  std::array<uint8_t, 8> size{};
  for (int i = 0; i < 4; ++i) {
    size[size_t(i)] = uint8_t(uint32_t(image.width) >> (8 * i));
    size[4 + size_t(i)] = uint8_t(uint32_t(image.height) >> (8 * i));
  }
  into.update(size);
  const size_t width = size_t(image.width);
  row.resize(width * 3);
  for (size_t y = 0; y < size_t(image.height); ++y) {
    const uint32_t* p = image.rgb.data() + y * width;
    for (size_t x = 0; x < width; ++x) {
      row[3 * x] = uint8_t(p[x] >> 16);
      row[3 * x + 1] = uint8_t(p[x] >> 8);
      row[3 * x + 2] = uint8_t(p[x]);
    }
    into.update(row);
  }
}

void PixelDigest::add(const vpc::FrameImage& image) {
  if (frames_ == 0) first_ = image.number;
  lay(image, all_, row_);
  ++frames_;
}

std::string PixelDigest::hex() const {
  // Finishing a copy leaves the running hash open for more frames.
  Sha256 copy = all_;
  return hexOf(copy.finish());
}

std::string PixelDigest::line() const {
  if (frames_ == 0) return "";
  // The last number is counted, not stored: three frames from 10 read "10-12", which supposes
  // consecutive numbers.
  return hex() + " frames " + std::to_string(first_) + "-" + std::to_string(first_ + frames_ - 1);
}

std::string PixelDigest::frameLine(const vpc::FrameImage& image) {
  return frameHex(image) + " frame " + std::to_string(image.number);
}

std::string PixelDigest::frameHex(const vpc::FrameImage& image) {
  Sha256 one;
  std::vector<uint8_t> row;
  lay(image, one, row);
  return hexOf(one.finish());
}

}  // namespace host
