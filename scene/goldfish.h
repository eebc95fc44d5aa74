// A goldfish: cruises its lane at its own speed, reverses at either end and
// turns its body through five pictures while already swimming back.
#pragma once

#include <cstdint>

namespace scene {

inline constexpr uint16_t GOLDFISH_REVERSE_X = 290;  // at or above (unsigned): reverse
inline constexpr uint16_t GOLDFISH_TURN_PERIOD = 8;  // steps between two pictures of a turn
inline constexpr uint16_t GOLDFISH_TURN_LIMIT = 48;  // frame offset of the last turn picture

// The fields that differ between fish (x, speed, baseOffset) start at 0 here;
// each instance gives its own.
struct Goldfish {
  uint16_t delay = 1;        // frames left before the next step
  uint16_t delayReload = 1;  // what delay gets back after a step
  uint16_t frameOffset = 0;  // byte offset into GOLDFISH_FRAMES, 6 per entry
  int16_t frameStep = 6;     // +6 or -6: the way the next turn runs
  uint16_t x = 0;            // pixels left of baseOffset; wraps, compared unsigned
  uint16_t xFraction = 0;    // 65536ths of a pixel
  uint16_t speed = 0;        // added to xFraction each step; a carry is a pixel
  uint16_t baseOffset = 0;   // screen offset of the sprite when x is 0
  int16_t direction = 1;     // +1: x grows (swims left); -1: x shrinks
  uint16_t turning = 0;      // 1 while a turn is animated
  uint16_t turnDelay = 6;    // steps left before the turn's next picture
};

// One frame: counts down, reverses and turns, moves, then draws.
void updateGoldfish(Goldfish& fish);

}  // namespace scene
