// Two display frames mixed by time: each channel of each pixel the
// weighted mean of the two, rounded, for a picture between them.
#pragma once

#include "platform/frame_image.h"

namespace host {

// `out` becomes `a` with `weight` (0 to 1) of `b` mixed in; a and b have
// the same size. `out` takes a's number and mode.
void blendFrames(const vpc::FrameImage& a, const vpc::FrameImage& b, double weight, vpc::FrameImage& out);

}  // namespace host
