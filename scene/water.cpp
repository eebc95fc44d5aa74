#include "scene/water.h"

#include <functional>
#include <numeric>

namespace scene {
namespace {

// The swell keeps the amplitude within 5..24; the depths of every amplitude
// below this are tabulated, which keeps every line above row 81. Entry i of
// an amplitude's row is the depth at phase i (mod 256), for i up to 255 + 320,
// so that a frame's columns read their depths one after another.
constexpr uint16_t TABULATED_AMPLITUDES = 32;
constexpr size_t DEPTH_ROW = 256 + 320;
constexpr auto WAVE_DEPTHS = [] {
  std::array<std::array<uint8_t, DEPTH_ROW>, TABULATED_AMPLITUDES> t{};
  for (uint16_t a = 0; a < TABULATED_AMPLITUDES; ++a)
    for (uint16_t i = 0; i < DEPTH_ROW; ++i) t[a][i] = uint8_t(waveDepth(a, i));
  return t;
}();
static_assert(WAVE_DEPTHS[15][1] == 7 && WAVE_DEPTHS[24][64] == 23 && WAVE_DEPTHS[24][320] == 23);

uint16_t rowOffset(uint16_t row, uint16_t x) { return uint16_t(gfx::SCREEN_WIDTH * row + x); }

void setWater(uint16_t o) {
  gfx::screen[o] |= gfx::WATER_BIT;
  gfx::backBuffer[o] |= gfx::WATER_BIT;
}

void clearWater(uint16_t o) {
  gfx::screen[o] &= uint8_t(~gfx::WATER_BIT);
  gfx::backBuffer[o] &= uint8_t(~gfx::WATER_BIT);
}

// Column x's line moves from depth `last` to d: rising, rows d..last get the
// water bit (the last already has it); sinking, row d gets it and rows
// last..d - 1 lose it. Row arithmetic wraps as 16-bit offsets do.
void moveLine(uint16_t x, uint16_t d, uint16_t last) {
  if (d < last) {
    for (uint16_t row = uint16_t(WATER_TOP_ROW + d); row <= WATER_TOP_ROW + last; ++row) setWater(rowOffset(row, x));
  } else if (d > last) {
    setWater(rowOffset(uint16_t(WATER_TOP_ROW + d), x));
    for (uint16_t row = uint16_t(WATER_TOP_ROW + last); row < WATER_TOP_ROW + d; ++row) clearWater(rowOffset(row, x));
  }
}

// The same for depths below TABULATED_AMPLITUDES, whose rows lie well inside
// the window, in the surfaces at `screen` and `back`.
void moveShallowLine(uint8_t* screen, uint8_t* back, uint16_t x, uint16_t d, uint16_t last) {
  constexpr uint32_t row = gfx::SCREEN_WIDTH;
  const uint32_t newLine = row * (WATER_TOP_ROW + d) + x;
  const uint32_t oldLine = row * (WATER_TOP_ROW + last) + x;
  if (d < last) {
    for (uint32_t o = newLine; o <= oldLine; o += row) {
      screen[o] |= gfx::WATER_BIT;
      back[o] |= gfx::WATER_BIT;
    }
    return;
  }
  screen[newLine] |= gfx::WATER_BIT;
  back[newLine] |= gfx::WATER_BIT;
  for (uint32_t o = oldLine; o < newLine; o += row) {
    screen[o] &= uint8_t(~gfx::WATER_BIT);
    back[o] &= uint8_t(~gfx::WATER_BIT);
  }
}

// True when the present amplitude and every last depth lie within the table.
bool shallowWave(const WaterSurface& w) {
  const uint16_t lastBits = std::accumulate(w.lastDepth.begin(), w.lastDepth.end(), uint16_t(0), std::bit_or<>());
  return w.swellAmplitude < TABULATED_AMPLITUDES && lastBits < TABULATED_AMPLITUDES;
}

}  // namespace

uint16_t surfaceDepth(uint16_t x) {
  const WaterSurface& w = waterSurface;
  return waveDepth(w.swellAmplitude, uint16_t(w.wavePhase + x + 1));
}

void fillWater(gfx::Surface surface) {
  for (uint16_t x = 0; x < 320; ++x) {
    const uint16_t d = surfaceDepth(x);
    for (uint16_t row = uint16_t(WATER_TOP_ROW + d); row <= 200; ++row) surface[rowOffset(row, x)] |= gfx::WATER_BIT;
  }
}

void updateWater() {
  WaterSurface& w = waterSurface;
  if (shallowWave(w)) {
    const uint8_t* depths = WAVE_DEPTHS[w.swellAmplitude].data() + uint8_t(w.wavePhase + 1);
    uint8_t* const screen = gfx::screen.base;
    uint8_t* const back = gfx::backBuffer.base;
    for (uint16_t x = 0; x < 320; ++x) {
      const uint16_t d = depths[x];
      const uint16_t last = w.lastDepth[x];
      if (d != last) moveShallowLine(screen, back, x, d, last);
      w.lastDepth[x] = d;
    }
  } else {
    for (uint16_t x = 0; x < 320; ++x) {
      const uint16_t d = surfaceDepth(x);
      moveLine(x, d, w.lastDepth[x]);
      w.lastDepth[x] = d;
    }
  }
  w.wavePhase = uint16_t(w.wavePhase + 5 + (PHASE_STEP_TABLE[w.stepIndex & 15] & 3));
  ++w.stepIndex;
  ++w.swellPhase;
  const int16_t h = assets::hi16(20, assets::SINE_TABLE[uint16_t(w.swellPhase + 64) & 0xFF]);
  w.swellAmplitude = uint16_t(15 + h);
}

}  // namespace scene
