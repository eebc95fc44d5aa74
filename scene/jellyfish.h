// A jellyfish: swims in strokes, each a sine-shaped kick on top of a steady
// drift, and turns about on the spot after a set number of strokes.
#pragma once

#include <cstdint>

namespace scene {

inline constexpr uint16_t JELLY_SWIM_LIMIT = 30;  // frame offset bound of the stroke and the turn
inline constexpr uint16_t JELLY_TURN_BASE = 30;   // from a set's first entry to its turn pictures
inline constexpr uint16_t JELLY_STROKES = 22;     // strokes from one turn to the next
inline constexpr uint16_t JELLY_KICK_START = 63;  // kick phase at the start of a stroke
inline constexpr uint16_t JELLY_KICK_STEP = 8;    // fall of the kick phase per swimming frame
inline constexpr int16_t JELLY_KICK_SCALE = 3;    // a kick moves 3 x sine of its phase, rounded down
inline constexpr uint16_t JELLY_RIGHT_SET = 60;   // facing offset of the right-facing pictures

// Values of Jellyfish::state. Only JELLY_TURNING turns; the other two swim.
inline constexpr uint16_t JELLY_SWIMMING = 0;
inline constexpr uint16_t JELLY_TURNING = 1;
inline constexpr uint16_t JELLY_SWIMMING_OWING = 2;  // swimming, one pixel owed towards the base

// How far either side of its base a jellyfish may turn before the next leg is
// lengthened by one pixel. The drift's carries do not cancel between legs, so
// the swing creeps along the screen for ever; this keeps it in its rows.
inline constexpr int16_t JELLY_TURN_REACH = 300;

// The fields that differ between jellyfish (delayReload, speed, baseOffset)
// start at 0 here; each instance gives its own.
struct Jellyfish {
  uint16_t state = JELLY_SWIMMING;
  uint16_t strokesLeft = 9;   // strokes before the next turn
  uint16_t facingOffset = 0;  // 0: left-facing pictures; JELLY_RIGHT_SET: right-facing
  uint16_t delay = 1;         // frames left before the next picture change
  uint16_t delayReload = 0;   // frames each picture stays
  uint16_t frameOffset = 0;   // byte offset of the picture within its part of the set
  int16_t frameStep = 6;      // +6 or -6: the way the stroke runs
  uint16_t kickPhase = 64;    // sine index of the running kick; runs while <= 64
  uint16_t x = 0;             // pixels left of the base; wraps (negative: right of it)
  uint16_t xFraction = 0;     // 65536ths of a pixel of drift
  uint16_t speed = 0;         // added to xFraction per swimming frame; a carry is a pixel
  uint16_t baseOffset = 0;    // screen offset of the sprite when x is 0
};

// One frame: draws the state that the last call left, then advances it.
void updateJellyfish(Jellyfish& jelly);

// The advance of updateJellyfish without the draw.
void advanceJellyfish(Jellyfish& jelly);

}  // namespace scene
