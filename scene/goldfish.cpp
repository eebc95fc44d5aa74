#include "scene/goldfish.h"

#include "assets/art_sheet.h"
#include "gfx/blit.h"

namespace scene {

void updateGoldfish(Goldfish& fish) {
  if (--fish.delay != 0) return;

  // One unsigned test for both ends: 290 on the left, 65535 (below 0) on the right.
  if (fish.x >= GOLDFISH_REVERSE_X) {
    fish.direction = int16_t(-fish.direction);
    fish.x = uint16_t(fish.x + fish.direction);
    fish.turning = 1;
  }

  if (fish.turning != 0 && --fish.turnDelay == 0) {
    fish.turnDelay = GOLDFISH_TURN_PERIOD;
    fish.frameOffset = uint16_t(fish.frameOffset + fish.frameStep);
    if (fish.frameOffset >= GOLDFISH_TURN_LIMIT) {  // 54, or 65530 below 0
      fish.frameStep = int16_t(-fish.frameStep);
      fish.turning = 0;
    }
    // The second addition skips the odd pictures, or takes back the overshoot.
    fish.frameOffset = uint16_t(fish.frameOffset + fish.frameStep);
  }

  fish.delay = fish.delayReload;

  const uint32_t sum = uint32_t(fish.xFraction) + fish.speed;
  fish.xFraction = uint16_t(sum);
  if (sum > 0xFFFF) fish.x = uint16_t(fish.direction >= 0 ? fish.x + 1 : fish.x - 1);

  gfx::blitOverBackground(assets::GOLDFISH_FRAMES[fish.frameOffset / 6], uint16_t(fish.baseOffset - fish.x));
}

}  // namespace scene
