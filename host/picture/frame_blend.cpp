/*
 * Mixes two pictures pixel by pixel in whole steps of 1/256. The loop runs over a's pixel count,
 * so b must hold at least as many.
 */
#include "host/picture/frame_blend.h"

#include <cmath>

namespace host {

void blendFrames(const vpc::FrameImage& a, const vpc::FrameImage& b, double weight, vpc::FrameImage& out) {
  out.number = a.number;
  out.mode = a.mode;
  out.hasRendered = true;
  out.width = a.width;
  out.height = a.height;
  out.rgb.resize(a.rgb.size());
  // In 1/256 steps: the mix of each channel is (x * (256 - w) + y * w) / 256.
  const uint32_t w = uint32_t(std::lround(weight * 256));
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    const uint32_t x = a.rgb[i], y = b.rgb[i];
    if (x == y) {
      out.rgb[i] = x;
      continue;
    }
    uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      // The 128 rounds to nearest: 10 and 13 at w = 128 give (1280 + 1664 + 128) >> 8 = 12.
      const uint32_t c = ((x >> shift & 0xFF) * (256 - w) + (y >> shift & 0xFF) * w + 128) >> 8;
      mixed |= c << shift;
    }
    out.rgb[i] = mixed;
  }
}

}  // namespace host
