// Which pixels of two mode 0x13 rows differ, sixteen at a time where the
// machine has vector compares: the scan-out asks this of every line.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vpc {

inline constexpr uint32_t ROW_PIXELS = 320;
// Bit p % 64 of word p / 64 stands for pixel p.
using PixelBits = std::array<uint64_t, ROW_PIXELS / 64>;

// Only the pixels of bits in [first, end).
inline PixelBits within(PixelBits bits, uint32_t first, uint32_t end) {
  for (uint32_t w = 0; w < bits.size(); ++w) {
    const uint32_t lo = w * 64, hi = lo + 64;
    if (first >= hi || end <= lo) {
      bits[w] = 0;
      continue;
    }
    if (first > lo) bits[w] &= ~uint64_t(0) << (first - lo);
    if (end < hi) bits[w] &= ~uint64_t(0) >> (hi - end);
  }
  return bits;
}

// The pixels in [first, end) at which rows a and b, ROW_PIXELS bytes each,
// differ.
inline PixelBits differingPixels(const uint8_t* a, const uint8_t* b, uint32_t first = 0, uint32_t end = ROW_PIXELS) {
  PixelBits bits{};
  if (first >= end) return bits;
#if defined(__SSE2__)
  const uint32_t c0 = first / 16, c1 = (end - 1) / 16;  // the 16-byte chunks to compare
  auto chunk = [a, b](uint32_t c) {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * c)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * c)));
  };
  // Most rows are the same: one pass says so before any bit is sorted out.
  __m128i all = _mm_setzero_si128();
  for (uint32_t c = c0; c <= c1; ++c) all = _mm_or_si128(all, chunk(c));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_setzero_si128())) == 0xFFFF) return bits;
  for (uint32_t c = c0; c <= c1; ++c) {
    const auto equal = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk(c), _mm_setzero_si128())));
    bits[c / 4] |= uint64_t(~equal & 0xFFFFu) << (16 * (c % 4));
  }
  return within(bits, first, end);  // the chunks reach beyond it on both sides
#else
  for (uint32_t p = first; p < end; ++p)
    if (a[p] != b[p]) bits[p / 64] |= uint64_t(1) << (p % 64);
  return bits;
#endif
}

inline bool anyPixel(const PixelBits& bits) {
  uint64_t all = 0;
  for (const uint64_t w : bits) all |= w;
  return all != 0;
}

// Calls f(p) for each pixel p in bits, in order.
template <class F>
void forEachPixel(const PixelBits& bits, F f) {
  for (uint32_t w = 0; w < bits.size(); ++w)
    for (uint64_t m = bits[w]; m != 0; m &= m - 1) f(w * 64 + uint32_t(std::countr_zero(m)));
}

}  // namespace vpc
