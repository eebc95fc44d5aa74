#include "scene/crab.h"

#include "assets/art_sheet.h"
#include "gfx/blit.h"

namespace scene {

void updateCrab() {
  const uint32_t sum = uint32_t(crab.moveAccumulator) + crab.speed;
  crab.moveAccumulator = uint16_t(sum);
  if (sum <= 0xFFFF) return;

  // One unsigned test for both ends: 121 on the right, 65535 (below 0) on the left.
  if (crab.x > CRAB_TURN_X) crab.walkingBack ^= 12;
  if (crab.walkingBack != 0) crab.x = uint16_t(crab.x - 2);
  crab.x = uint16_t(crab.x + 1);

  gfx::blitOverBackground(assets::CRAB_FRAMES[crab.frameOffset / 6], uint16_t(CRAB_BASE_OFFSET + crab.x));

  if (--crab.animDelay != 0) return;
  crab.animDelay = CRAB_ANIM_PERIOD;
  crab.frameOffset = uint16_t(crab.frameOffset + crab.frameStep);
  if (crab.frameOffset >= CRAB_FRAME_LIMIT) {  // 24, or 65530 below 0: take it back
    crab.frameStep = int16_t(-crab.frameStep);
    crab.frameOffset = uint16_t(crab.frameOffset + crab.frameStep);
  }
}

}  // namespace scene
