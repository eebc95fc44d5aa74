// The digest of rendered frames' pixels, the same on every host and
// whatever compresses the files: SHA-256 over each frame in turn laid out
// as its width and its height (32-bit little-endian numbers), then its
// pixels row by row from the top, left to right, each as three bytes R, G,
// B. A frame's own digest is that of its layout alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/sha256.h"
#include "platform/frame_image.h"

namespace host {

class PixelDigest {
 public:
  // Adds a rendered frame to the run's digest.
  void add(const vpc::FrameImage& image);
  // Frames added so far.
  uint64_t frames() const { return frames_; }
  // The digest of every frame added, in hexadecimal; adding goes on after.
  std::string hex() const;
  // As a run prints it: "HEX frames F-L", the first frame's number and the
  // last's; empty before the first.
  std::string line() const;

  // One frame's own digest, in hexadecimal.
  static std::string frameHex(const vpc::FrameImage& image);
  // As a run prints it: "HEX frame N".
  static std::string frameLine(const vpc::FrameImage& image);

 private:
  static void lay(const vpc::FrameImage& image, Sha256& into, std::vector<uint8_t>& row);

  Sha256 all_;
  uint64_t frames_ = 0;
  uint64_t first_ = 0;  // the first frame's number
  std::vector<uint8_t> row_;
};

}  // namespace host
