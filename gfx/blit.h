// Drawing sheet pictures onto the screen.
#pragma once

#include <cstdint>

#include "assets/art_sheet.h"

namespace gfx {

// Writes the picture's whole rectangle: each pixel is the picture's pixel OR
// the back buffer's at the same offset, so blank picture pixels show the
// background and a redraw wipes whatever the rectangle showed before.
void blitOverBackground(const assets::SpriteFrame& frame, uint16_t destination);

// Writes only the picture's non-zero pixels; the back buffer is not touched.
void blitTransparent(const assets::SpriteFrame& frame, uint16_t destination);

}  // namespace gfx
