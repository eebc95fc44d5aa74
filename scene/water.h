// The water: a travelling sine wave whose height swells and calms.
#pragma once

#include <array>
#include <cstdint>

#include "assets/sine_table.h"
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

// Depth of the water line at a sine phase for an amplitude: half of the
// amplitude plus the amplitude scaled by the sine, 0 .. amplitude - 1.
constexpr uint16_t waveDepth(uint16_t amplitude, uint16_t phase) {
  const int16_t h = assets::scaleBySine(int16_t(amplitude), phase);
  return uint16_t(uint16_t(amplitude + uint16_t(h)) >> 1);
}

// Depth of the water line in column x (0..319) for the present wave.
uint16_t surfaceDepth(uint16_t x);
// Marks everything below the present wave line in one surface.
void fillWater(gfx::Surface surface);
// Moves the line of every column in both surfaces, then advances the wave.
void updateWater();

}  // namespace scene
