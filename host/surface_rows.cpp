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
    const __m128i four =
        same ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(src.data() + x))
             : _mm_set_epi32(int(src[size_t(columnOf[size_t(x) + 3])]), int(src[size_t(columnOf[size_t(x) + 2])]),
                             int(src[size_t(columnOf[size_t(x) + 1])]), int(src[size_t(columnOf[size_t(x)])]));
    _mm_stream_si128(reinterpret_cast<__m128i*>(out.data() + x), _mm_or_si128(four, a));
  }
#endif
  for (; x < x1; ++x) out[size_t(x)] = colour(x);
}

void finishRows() {
#if defined(__SSE2__)
  _mm_sfence();  // the streamed stores before anything that follows
#endif
}

}  // namespace host
