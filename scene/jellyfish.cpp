#include "scene/jellyfish.h"

#include "assets/art_sheet.h"
#include "assets/sine_table.h"
#include "gfx/blit.h"

namespace scene {
namespace {

// A turn past JELLY_TURN_REACH on the side the jellyfish has been swimming to.
//
// The correction keeps every other field on the course it would have taken:
// the next leg pays one extra pixel back towards the base, in the first frame
// in which it would otherwise not move (no kick, no drift carry), so that it
// looks like one more carry of the drift. The drift's phase is untouched, so
// the natural creep goes on as before while each turn beyond the reach takes
// one pixel off it; since the creep changes a turn's position by at most one
// pixel from one turn on the same side to the next, the turns stay within one
// pixel of the reach. No frame moves farther than a normal one, so nothing
// jumps and the pictures' blank margins still cover every move.
bool turnsBeyondReach(const Jellyfish& jelly) {
  const int16_t x = int16_t(jelly.x);
  return jelly.facingOffset == 0 ? x > JELLY_TURN_REACH : x < -JELLY_TURN_REACH;
}

void advanceTurn(Jellyfish& jelly) {
  if (--jelly.delay != 0) return;
  jelly.delay = jelly.delayReload;
  jelly.frameOffset = uint16_t(jelly.frameOffset + 6);
  if (jelly.frameOffset < JELLY_SWIM_LIMIT) return;
  jelly.state = turnsBeyondReach(jelly) ? JELLY_SWIMMING_OWING : JELLY_SWIMMING;
  jelly.frameOffset = 0;
  jelly.facingOffset = jelly.facingOffset == 0 ? JELLY_RIGHT_SET : 0;
}

void advanceStroke(Jellyfish& jelly) {
  if (--jelly.delay != 0) return;
  jelly.delay = jelly.delayReload;
  jelly.frameOffset = uint16_t(jelly.frameOffset + jelly.frameStep);
  if (jelly.frameOffset >= JELLY_SWIM_LIMIT) jelly.frameStep = int16_t(-jelly.frameStep);  // 30, or 65530
  jelly.frameOffset = uint16_t(jelly.frameOffset + jelly.frameStep);
  if (jelly.frameOffset != 0) return;
  // Both updates that leave the offset at 0 begin a stroke: strokes come in pairs.
  jelly.kickPhase = JELLY_KICK_START;
  if (--jelly.strokesLeft == 0) {
    jelly.strokesLeft = JELLY_STROKES;
    jelly.state = JELLY_TURNING;  // this frame still moves, the old way
  }
}

void swim(Jellyfish& jelly) {
  advanceStroke(jelly);
  int16_t d = 0;
  if (jelly.kickPhase <= 64) {
    d = assets::scaleBySine(JELLY_KICK_SCALE, jelly.kickPhase);
    jelly.kickPhase = uint16_t(jelly.kickPhase - JELLY_KICK_STEP);
  }
  const uint32_t sum = uint32_t(jelly.xFraction) + jelly.speed;
  jelly.xFraction = uint16_t(sum);
  if (sum > 0xFFFF) ++d;
  if (d == 0 && jelly.state == JELLY_SWIMMING_OWING) {
    d = 1;
    jelly.state = JELLY_SWIMMING;
  }
  if (jelly.facingOffset != 0) d = int16_t(-d);
  jelly.x = uint16_t(jelly.x + d);
}

const assets::SpriteFrame& picture(const Jellyfish& jelly) {
  const uint16_t part = jelly.state == JELLY_TURNING ? JELLY_TURN_BASE : 0;
  return assets::JELLYFISH_FRAMES[(jelly.facingOffset + part + jelly.frameOffset) / 6];
}

}  // namespace

void advanceJellyfish(Jellyfish& jelly) {
  if (jelly.state == JELLY_TURNING) {
    advanceTurn(jelly);  // a turning jellyfish stands still
  } else {
    swim(jelly);
  }
}

void updateJellyfish(Jellyfish& jelly) {
  gfx::blitOverBackground(picture(jelly), uint16_t(jelly.baseOffset - jelly.x));
  advanceJellyfish(jelly);
}

}  // namespace scene
