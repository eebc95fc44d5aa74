// The water: a travelling sine wave whose height swells and calms.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/layers.h"

namespace scene {

inline constexpr std::array<uint8_t, 16> PHASE_STEP_TABLE = {1, 0, 3, 2, 1, 1, 0, 3, 3, 2, 0, 2, 2, 3, 3, 1};
inline constexpr uint16_t WATER_TOP_ROW = 50;

struct WaterSurface {
  std::array<uint16_t, 320> lastDepth{};  // per column, the depth last drawn
  uint16_t wavePhase = 0;
  uint16_t swellPhase = 0;
  uint16_t swellAmplitude = 15;
  uint16_t stepIndex = 0;
};

inline WaterSurface waterSurface;

// Depth of the water line in column x (0..319) for the present wave.
uint16_t surfaceDepth(uint16_t x);
// Marks everything below the present wave line in one surface.
void fillWater(gfx::Surface surface);
// Moves the line of every column in both surfaces, then advances the wave.
void updateWater();

}  // namespace scene
