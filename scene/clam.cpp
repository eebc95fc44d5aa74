#include "scene/clam.h"

#include "assets/art_sheet.h"
#include "gfx/blit.h"

namespace scene {

void updateClam() {
  if (clam.pauseLeft != 0) {
    --clam.pauseLeft;
    return;
  }
  const uint32_t sum = uint32_t(clam.stepAccumulator) + CLAM_STEP_SPEED;
  clam.stepAccumulator = uint16_t(sum);
  if (sum <= 0xFFFF) return;

  clam.frameOffset = uint16_t(clam.frameOffset + clam.frameStep);
  if (clam.frameOffset >= CLAM_FRAME_LIMIT) {  // 66, or 65530 below 0: an end, and a rest
    clam.frameStep = int16_t(-clam.frameStep);
    clam.pauseLeft = CLAM_PAUSES[clam.pauseIndex & 7];
    ++clam.pauseIndex;
  }
  // The second addition skips the odd pictures, or brings the end picture back.
  clam.frameOffset = uint16_t(clam.frameOffset + clam.frameStep);

  gfx::blitOverBackground(assets::CLAM_FRAMES[clam.frameOffset / 6], CLAM_SCREEN_OFFSET);
}

}  // namespace scene
