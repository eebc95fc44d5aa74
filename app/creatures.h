// The five creature records of the scene, in the order the frame loop passes
// them, the records they start from, and the creatures' part of a frame.
#pragma once

#include "scene/goldfish.h"
#include "scene/jellyfish.h"

namespace app {

inline constexpr scene::Goldfish GOLDFISH_A_START{.x = 43, .speed = 24000, .baseOffset = 23968};              // row 74
inline constexpr scene::Goldfish GOLDFISH_B_START{.x = 60, .speed = 42000, .baseOffset = 38368};              // row 119
inline constexpr scene::Goldfish GOLDFISH_C_START{.x = 80, .speed = 60000, .baseOffset = 44448};              // row 138
inline constexpr scene::Jellyfish JELLYFISH_A_START{.delayReload = 8, .speed = 28000, .baseOffset = 31040};   // row 97
inline constexpr scene::Jellyfish JELLYFISH_B_START{.delayReload = 10, .speed = 12000, .baseOffset = 51290};  // row 160

inline scene::Goldfish goldfishA = GOLDFISH_A_START;
inline scene::Goldfish goldfishB = GOLDFISH_B_START;
inline scene::Goldfish goldfishC = GOLDFISH_C_START;
inline scene::Jellyfish jellyfishA = JELLYFISH_A_START;
inline scene::Jellyfish jellyfishB = JELLYFISH_B_START;

// One frame of every creature: the goldfish, the clam, the crab, the
// jellyfish, in the order in which they draw.
void updateCreatures();

}  // namespace app
