/*
 * Stamps the still pictures straight onto the screen; the pebbles tile from row 192 (61440 / 320),
 * 32 columns apart.
 */
#include "gfx/scenery.h"

#include "assets/art_sheet.h"
#include "gfx/blit.h"

namespace gfx {

void drawScenery() {
  for (uint16_t k = 0; k < 10; ++k) blitTransparent(assets::PEBBLES_FRAME, uint16_t(61440 + 32 * k));
  blitTransparent(assets::PLANT_FRAME, 55680);
  blitTransparent(assets::SEAWEED_FRAME, 57850);
  blitTransparent(assets::SEAWEED_FRAME, 57882);
}

}  // namespace gfx
