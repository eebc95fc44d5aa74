// The clam: opens and shuts its shell, puffing bubbles, then rests shut for
// the next of a cycle of eight rest lengths.
#pragma once

#include <array>
#include <cstdint>

namespace scene {

inline constexpr uint16_t CLAM_STEP_SPEED = 6000;      // a step every 10 or 11 frames
inline constexpr uint16_t CLAM_SCREEN_OFFSET = 58940;  // row 184, column 60
inline constexpr uint16_t CLAM_FRAME_LIMIT = 60;       // the last picture's frame offset
inline constexpr std::array<uint16_t, 8> CLAM_PAUSES = {70, 134, 200, 34, 500, 230, 56, 99};

struct Clam {
  uint16_t stepAccumulator = 1;  // gets CLAM_STEP_SPEED each frame outside a rest
  uint16_t pauseLeft = 1;        // frames left in the current rest
  uint16_t frameOffset = 0;      // byte offset into CLAM_FRAMES, 6 per entry
  int16_t frameStep = 6;         // +6 or -6: the way the shell animation runs
  uint16_t pauseIndex = 0;       // rests begun; its low 3 bits pick the next
};

inline Clam clam;

// One frame: rests, or on a carry of the accumulator steps and redraws.
void updateClam();

}  // namespace scene
