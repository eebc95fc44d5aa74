// Pictures as BMP images, rows from the top. This is how frames go down the
// pipe to ffmpeg: each carries its own size, so that the change from 720x400
// (text mode) to 640x400 (mode 0x13) and back needs no second stream.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/frame_image.h"

namespace host {

// The rendered picture, 24 bits a pixel, in `out` (resized to fit).
void writeBmp(const vpc::FrameImage& image, std::vector<uint8_t>& out);

// A picture of 8-bit indices into `table` (0x00RRGGBB, at most 256), row by
// row, in `out` (resized to fit).
void writeIndexedBmp(std::span<const uint8_t> indices, int width, int height, std::span<const uint32_t> table,
                     std::vector<uint8_t>& out);

}  // namespace host
