#include "scene/water.h"

#include <functional>
#include <numeric>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// The sixteen columns from x at once, row by row over the rows their lines
// span, giving each pixel what moveLine gives it: a column whose line
// rises sets rows d..last, one that sinks sets row d and clears rows
// last..d - 1, one that stays writes nothing. Depths and rows below
// TABULATED_AMPLITUDES fit a signed byte, and -1 stands for no row.
void moveSixteenShallowLines(uint8_t* screen, uint8_t* back, uint16_t x, const uint8_t* depths, uint16_t* lastDepth) {
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depths));
  __m128i* const lastWords = reinterpret_cast<__m128i*>(lastDepth);
  const __m128i last = _mm_packus_epi16(_mm_loadu_si128(lastWords), _mm_loadu_si128(lastWords + 1));
  const __m128i stays = _mm_cmpeq_epi8(d, last);
  if (_mm_movemask_epi8(stays) == 0xFFFF) return;
  _mm_storeu_si128(lastWords, _mm_unpacklo_epi8(d, _mm_setzero_si128()));
  _mm_storeu_si128(lastWords + 1, _mm_unpackhi_epi8(d, _mm_setzero_si128()));
  const __m128i sinks = _mm_cmpgt_epi8(d, last);
  const __m128i setTo = _mm_or_si128(_mm_max_epu8(d, last), stays);  // rows d..setTo are set
  // Rows last..clearTo are cleared.
  const __m128i clearTo = _mm_or_si128(_mm_sub_epi8(d, _mm_set1_epi8(1)), _mm_cmpeq_epi8(sinks, _mm_setzero_si128()));
  const auto across = [](__m128i v, auto pick) {
    v = pick(v, _mm_srli_si128(v, 8));
    v = pick(v, _mm_srli_si128(v, 4));
    v = pick(v, _mm_srli_si128(v, 2));
    v = pick(v, _mm_srli_si128(v, 1));
    return uint32_t(_mm_cvtsi128_si32(v) & 0xFF);
  };
  const uint32_t top = across(_mm_min_epu8(d, last), [](__m128i a, __m128i b) { return _mm_min_epu8(a, b); });
  const uint32_t bottom = across(_mm_max_epu8(d, last), [](__m128i a, __m128i b) { return _mm_max_epu8(a, b); });
  const __m128i waterBit = _mm_set1_epi8(char(gfx::WATER_BIT));
  const uint32_t first = gfx::SCREEN_WIDTH * (WATER_TOP_ROW + top) + x;
  uint8_t* s = screen + first;
  uint8_t* b = back + first;
  __m128i r = _mm_set1_epi8(char(top));
  for (uint32_t row = top; row <= bottom; ++row, s += gfx::SCREEN_WIDTH, b += gfx::SCREEN_WIDTH) {
    const __m128i set = _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi8(d, r), _mm_cmpgt_epi8(r, setTo)), waterBit);
    const __m128i clear = _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi8(last, r), _mm_cmpgt_epi8(r, clearTo)), waterBit);
    const auto apply = [set, clear](uint8_t* p) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_andnot_si128(clear, _mm_or_si128(v, set)));
    };
    apply(s);
    apply(b);
    r = _mm_add_epi8(r, _mm_set1_epi8(1));
  }
}
#else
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
#endif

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
#if defined(__SSE2__)
    for (uint16_t x = 0; x < 320; x += 16) moveSixteenShallowLines(screen, back, x, depths + x, w.lastDepth.data() + x);
#else
    for (uint16_t x = 0; x < 320; ++x) {
      const uint16_t d = depths[x];
      const uint16_t last = w.lastDepth[x];
      if (d != last) moveShallowLine(screen, back, x, d, last);
      w.lastDepth[x] = d;
    }
#endif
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
