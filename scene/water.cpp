#include "scene/water.h"

#include "assets/sine_table.h"

namespace scene {
namespace {

uint16_t rowOffset(uint16_t row, uint16_t x) { return uint16_t(gfx::SCREEN_WIDTH * row + x); }

void setWater(uint16_t o) {
  gfx::screen[o] |= gfx::WATER_BIT;
  gfx::backBuffer[o] |= gfx::WATER_BIT;
}

void clearWater(uint16_t o) {
  gfx::screen[o] &= uint8_t(~gfx::WATER_BIT);
  gfx::backBuffer[o] &= uint8_t(~gfx::WATER_BIT);
}

}  // namespace

uint16_t surfaceDepth(uint16_t x) {
  const WaterSurface& w = waterSurface;
  const uint16_t phase = uint16_t(w.wavePhase + x + 1);
  const int16_t h = assets::scaleBySine(int16_t(w.swellAmplitude), phase);
  const uint16_t s = uint16_t(w.swellAmplitude + uint16_t(h));
  return uint16_t(s >> 1);
}

void fillWater(gfx::Surface surface) {
  for (uint16_t x = 0; x < 320; ++x) {
    const uint16_t d = surfaceDepth(x);
    for (uint16_t row = uint16_t(WATER_TOP_ROW + d); row <= 200; ++row) surface[rowOffset(row, x)] |= gfx::WATER_BIT;
  }
}

void updateWater() {
  WaterSurface& w = waterSurface;
  for (uint16_t x = 0; x < 320; ++x) {
    const uint16_t d = surfaceDepth(x);
    const uint16_t last = w.lastDepth[x];
    if (d < last) {
      for (uint16_t row = uint16_t(WATER_TOP_ROW + d); row <= WATER_TOP_ROW + last; ++row) setWater(rowOffset(row, x));
    } else if (d > last) {
      setWater(rowOffset(uint16_t(WATER_TOP_ROW + d), x));
      for (uint16_t row = uint16_t(WATER_TOP_ROW + last); row < WATER_TOP_ROW + d; ++row) clearWater(rowOffset(row, x));
    }
    w.lastDepth[x] = d;
  }
  w.wavePhase = uint16_t(w.wavePhase + 5 + (PHASE_STEP_TABLE[w.stepIndex & 15] & 3));
  ++w.stepIndex;
  ++w.swellPhase;
  const int16_t h = assets::hi16(20, assets::SINE_TABLE[uint16_t(w.swellPhase + 64) & 0xFF]);
  w.swellAmplitude = uint16_t(15 + h);
}

}  // namespace scene
