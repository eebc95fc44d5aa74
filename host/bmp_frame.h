// A display frame as a BMP image: 24 bits a pixel, rows from the top. This is
// how frames go down the pipe to ffmpeg: each carries its own size, so that
// the change from 720x400 (text mode) to 640x400 (mode 0x13) and back needs
// no second stream.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frame_image.h"

namespace host {

// The image of the rendered picture, in `out` (resized to fit).
void writeBmp(const vpc::FrameImage& image, std::vector<uint8_t>& out);

}  // namespace host
