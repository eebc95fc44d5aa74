// The crab: walks sideways to and fro on the sea floor, working its legs.
#pragma once

#include <cstdint>

namespace scene {

inline constexpr uint16_t CRAB_BASE_OFFSET = 58330;  // row 182, column 90: the crab at x 0
inline constexpr uint16_t CRAB_TURN_X = 120;         // above this (unsigned): walk the other way
inline constexpr uint8_t CRAB_ANIM_PERIOD = 2;       // moves per change of picture
inline constexpr uint16_t CRAB_FRAME_LIMIT = 24;     // one entry past the last picture

struct Crab {
  uint16_t moveAccumulator = 1;  // gets speed each frame; a carry is a move
  uint16_t speed = 16000;
  uint16_t x = 0;            // pixels right of the base; wraps, compared unsigned
  uint8_t walkingBack = 0;   // 0 walking right, 12 walking left
  uint16_t frameOffset = 0;  // byte offset into CRAB_FRAMES, 6 per entry
  int16_t frameStep = 6;     // +6 or -6: the way the walk cycle runs
  uint8_t animDelay = 1;     // moves left before the next picture
};

inline Crab crab;

// One frame: on a carry of the accumulator, one pixel and a redraw.
void updateCrab();

}  // namespace scene
