/*
 * Writes the columns [x0, x1) of a window row, either by copying picture pixels or by blending two
 * picture rows, and can halve the brightness of a row already written. copyRow may use streamed
 * stores, which finishRows must order before the surface is handed on. The blending drops the top
 * byte of its pixels, and `alpha` is put in afterwards.
 */
#include "host/surface_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

void copyRow(std::span<const uint32_t> src, std::span<const int> columnOf, uint32_t alpha, std::span<uint32_t> out,
             int x0, int x1) {
  const bool same = columnOf.empty();
  auto colour = [&](int x) { return src[size_t(same ? x : columnOf[size_t(x)])] | alpha; };
  int x = x0;
#if defined(__SSE2__)
  // Four at a time from the first 16-byte boundary on.
  for (; x < x1 && (reinterpret_cast<uintptr_t>(out.data() + x) & 15) != 0; ++x) out[size_t(x)] = colour(x);
  const __m128i a = _mm_set1_epi32(int(alpha));
  for (; x + 4 <= x1; x += 4) {
    // _mm_set_epi32 takes the highest lane first, so the columns are listed from x + 3 down to x.
    const __m128i four =
        same ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(src.data() + x))
             : _mm_set_epi32(int(src[size_t(columnOf[size_t(x) + 3])]), int(src[size_t(columnOf[size_t(x) + 2])]),
                             int(src[size_t(columnOf[size_t(x) + 1])]), int(src[size_t(columnOf[size_t(x)])]));
    // A streamed store needs a 16-byte aligned address, which the loop above reached one pixel at
    // a time.
    _mm_stream_si128(reinterpret_cast<__m128i*>(out.data() + x), _mm_or_si128(four, a));
  }
#endif
  // Finishes the last pixels short of a group of four, or does the whole row without SSE2.
  for (; x < x1; ++x) out[size_t(x)] = colour(x);
}

void finishRows() {
#if defined(__SSE2__)
  _mm_sfence();  // the streamed stores before anything that follows
#endif
}

namespace {

// Each channel of a and b, b with the share w of 256.
uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
  // Red and blue share one multiplication, with a gap of 8 bits to take each product. The added
  // 0x80 per channel rounds to nearest: 0 and 255 at w = 128 give (32640 + 128) >> 8 = 128.
  const uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w + 0x800080) >> 8 & 0xFF00FF;
  const uint32_t g = ((a & 0x00FF00) * (256 - w) + (b & 0x00FF00) * w + 0x008000) >> 8 & 0x00FF00;
  return rb | g;
}

}  // namespace

// A zero weight skips the read as well as the blend: `b` is not touched when `weight` is 0, nor
// the second column when `t.weight` is 0.
uint32_t blendPixel(std::span<const uint32_t> a, std::span<const uint32_t> b, uint32_t weight, const Tap& t) {
  // Most window pixels lie inside a picture pixel, across or down.
  const uint32_t top = t.weight == 0 ? a[size_t(t.first)] : mix(a[size_t(t.first)], a[size_t(t.second)], t.weight);
  if (weight == 0) return top;
  const uint32_t bottom = t.weight == 0 ? b[size_t(t.first)] : mix(b[size_t(t.first)], b[size_t(t.second)], t.weight);
  return mix(top, bottom, weight);
}

void blendRow(std::span<const uint32_t> a, std::span<const uint32_t> b, uint32_t weight, std::span<const Tap> columns,
              uint32_t alpha, std::span<uint32_t> out, int x0, int x1) {
  for (int x = x0; x < x1; ++x) out[size_t(x)] = blendPixel(a, b, weight, columns[size_t(x)]) | alpha;
}

void darkenRow(std::span<uint32_t> out, uint32_t alpha, int x0, int x1) {
  // The mask clears the bit that the shift moves down from the neighbouring channel: 0x010101
  // becomes 0x008080, then 0.
  for (int x = x0; x < x1; ++x) out[size_t(x)] = (out[size_t(x)] >> 1 & 0x7F7F7F) | alpha;
}

}  // namespace host
