#include "host/picture/surface_rows.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

namespace {

// Each channel of a and b, b with the share w of 256.
uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w + 0x800080) >> 8 & 0xFF00FF;
  const uint32_t g = ((a & 0x00FF00) * (256 - w) + (b & 0x00FF00) * w + 0x008000) >> 8 & 0x00FF00;
  return rb | g;
}

// out[x] = one(x) for x in [x0, x1), stored past the cache; four at a time
// from the first 16-byte boundary on, four(x) giving out[x..x + 3].
template <class One, class Four>
void streamRow(std::span<uint32_t> out, int x0, int x1, One one, [[maybe_unused]] Four four) {
  int x = x0;
#if defined(__SSE2__)
  // One at a time too: a plain store would first read the line from memory.
  auto single = [&](int at) { _mm_stream_si32(reinterpret_cast<int*>(out.data() + at), int(one(at))); };
  for (; x < x1 && (reinterpret_cast<uintptr_t>(out.data() + x) & 15) != 0; ++x) single(x);
  for (; x + 4 <= x1; x += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(out.data() + x), four(x));
  for (; x < x1; ++x) single(x);
#else
  for (; x < x1; ++x) out[size_t(x)] = one(x);
#endif
}

// The kinds of ColumnMap, each with the picture column of window column x
// and, with vector registers, the row's colours at the columns of x..x + 3.
// Each row is drawn by the code for its kind, so that nothing is decided
// per pixel.
struct SameColumns {
  size_t at(int x) const { return size_t(x); }
#if defined(__SSE2__)
  static constexpr bool TWICE = false;
  __m128i four(const uint32_t* row, int x) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)); }
#endif
};

struct TwiceColumns {
  size_t at(int x) const { return size_t(x / 2); }
#if defined(__SSE2__)
  static constexpr bool TWICE = true;
  __m128i four(const uint32_t* row, int x) const {
    if ((x & 1) == 0) {  // two picture columns, each twice
      const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x / 2));
      return _mm_unpacklo_epi32(two, two);
    }
    return _mm_set_epi32(int(row[at(x + 3)]), int(row[at(x + 2)]), int(row[at(x + 1)]), int(row[at(x)]));
  }
#endif
};

struct TableColumns {
  const int* columnOf;
  size_t at(int x) const { return size_t(columnOf[x]); }
#if defined(__SSE2__)
  static constexpr bool TWICE = false;
  __m128i four(const uint32_t* row, int x) const {
    return _mm_set_epi32(int(row[at(x + 3)]), int(row[at(x + 2)]), int(row[at(x + 1)]), int(row[at(x)]));
  }
#endif
};

// f(kind) with the kind of `columns`.
template <class F>
void byKind(const ColumnMap& columns, F f) {
  if (!columns.columnOf.empty()) {
    f(TableColumns{columns.columnOf.data()});
  } else if (columns.repeat == 2) {
    f(TwiceColumns{});
  } else {
    f(SameColumns{});
  }
}

}  // namespace

void copyRow(std::span<const uint32_t> src, const ColumnMap& columns, uint32_t alpha, std::span<uint32_t> out, int x0,
             int x1) {
  byKind(columns, [&](auto kind) {
    auto one = [&](int x) { return src[kind.at(x)] | alpha; };
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi32(int(alpha));
    streamRow(out, x0, x1, one, [&](int x) { return _mm_or_si128(kind.four(src.data(), x), a); });
#else
    streamRow(out, x0, x1, one, 0);
#endif
  });
}

void mixRows(std::span<const uint32_t> a, std::span<const uint32_t> b, uint32_t weight, const ColumnMap& columns,
             uint32_t alpha, std::span<uint32_t> out, int x0, int x1) {
  byKind(columns, [&](auto kind) {
    auto one = [&](int x) {
      const size_t c = kind.at(x);
      return mix(a[c], b[c], weight) | alpha;
    };
#if defined(__SSE2__)
    // Each channel as a 16-bit lane: a * (256 - weight) + b * weight + 128
    // stays below 65,536, so the lanes never carry.
    const __m128i wa = _mm_set1_epi16(short(256 - weight)), wb = _mm_set1_epi16(short(weight));
    const __m128i half = _mm_set1_epi16(128), zero = _mm_setzero_si128(), al = _mm_set1_epi32(int(alpha));
    auto lanes = [&](__m128i x, __m128i y) {
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb)), half), 8);
    };
    streamRow(out, x0, x1, one, [&](int x) {
      if constexpr (decltype(kind)::TWICE) {
        if ((x & 1) == 0) {
          // Two picture columns mixed once, each then shown twice.
          const auto* pa = reinterpret_cast<const __m128i*>(a.data() + x / 2);
          const auto* pb = reinterpret_cast<const __m128i*>(b.data() + x / 2);
          const __m128i two =
              lanes(_mm_unpacklo_epi8(_mm_loadl_epi64(pa), zero), _mm_unpacklo_epi8(_mm_loadl_epi64(pb), zero));
          const __m128i mixed = _mm_packus_epi16(two, zero);
          return _mm_or_si128(_mm_unpacklo_epi32(mixed, mixed), al);
        }
      }
      const __m128i p = kind.four(a.data(), x), q = kind.four(b.data(), x);
      const __m128i low = lanes(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero));
      const __m128i high = lanes(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero));
      return _mm_or_si128(_mm_packus_epi16(low, high), al);
    });
#else
    streamRow(out, x0, x1, one, 0);
#endif
  });
}

void finishRows() {
#if defined(__SSE2__)
  _mm_sfence();  // the streamed stores before anything that follows
#endif
}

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

SharpColumns::SharpColumns(std::span<const Tap> columns, int source)
    : columnOf_(columns.size()), firstBlended_(columns.size() + 1), mixed_(size_t(source)), line_(columns.size()) {
  for (size_t x = 0; x < columns.size(); ++x) {
    firstBlended_[x] = blended_.size();
    columnOf_[x] = columns[x].first;
    if (columns[x].weight == 0) continue;
    blended_.push_back(int(x));
    blendedTaps_.push_back(columns[x]);
  }
  firstBlended_[columns.size()] = blended_.size();
}

void SharpColumns::make(std::span<const uint32_t> a, std::span<const uint32_t> b, uint32_t weight, int x0, int x1) {
  const std::span<const int> columnOf = columnOf_;
  const std::span<uint32_t> line = line_;
  std::span<const uint32_t> row = a;
  if (weight != 0) {
    // The picture columns the window columns take, mixed once each.
    const std::span<uint32_t> mixed = mixed_;
    const int first = columnOf[size_t(x0)], last = std::min(columnOf[size_t(x1 - 1)] + 1, int(mixed.size()) - 1);
    int c = first;
#if defined(__SSE2__)
    const __m128i wa = _mm_set1_epi16(short(256 - weight)), wb = _mm_set1_epi16(short(weight));
    const __m128i half = _mm_set1_epi16(128), zero = _mm_setzero_si128();
    auto lanes = [&](__m128i p, __m128i q) {
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(p, wa), _mm_mullo_epi16(q, wb)), half), 8);
    };
    for (; c + 4 <= last + 1; c += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data() + c));
      const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data() + c));
      const __m128i low = lanes(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero));
      const __m128i high = lanes(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero));
      // The top byte of each picture pixel is 0, and so is its mix.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed.data() + c), _mm_packus_epi16(low, high));
    }
#endif
    for (; c <= last; ++c) mixed[size_t(c)] = mix(a[size_t(c)], b[size_t(c)], weight);
    row = mixed;
  }
  byKind(ColumnMap{columnOf, 1}, [&](auto kind) {
    int x = x0;
#if defined(__SSE2__)
    for (; x + 4 <= x1; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(line.data() + x), kind.four(row.data(), x));
#endif
    for (; x < x1; ++x) line[size_t(x)] = row[kind.at(x)];
  });
  // The columns between two picture columns, exactly as blendPixel has them.
  const std::span<const int> blended = blended_;
  const std::span<const Tap> taps = blendedTaps_;
  size_t i = firstBlended_[size_t(x0)];
  const size_t end = firstBlended_[size_t(x1)];
#if defined(__SSE2__)
  // Two at a time, each channel a 16-bit lane, with the same arithmetic as
  // mix(): the top and bottom rows across, then the two mixed down.
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128), full = _mm_set1_epi16(256);
  const __m128i down = _mm_set1_epi16(short(weight)), up = _mm_set1_epi16(short(256 - weight));
  auto pair = [&](std::span<const uint32_t> r, int p, int q) {
    return _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(r[size_t(q)]), int(r[size_t(p)])), zero);
  };
  for (; i + 2 <= end; i += 2) {
    const Tap& t = taps[i];
    const Tap& u = taps[i + 1];
    const __m128i across = _mm_unpacklo_epi64(_mm_set1_epi16(short(t.weight)), _mm_set1_epi16(short(u.weight)));
    const __m128i back = _mm_sub_epi16(full, across);
    auto lanes = [&](__m128i x, __m128i y, __m128i wx, __m128i wy) {
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wx), _mm_mullo_epi16(y, wy)), half), 8);
    };
    __m128i mixed = lanes(pair(a, t.first, u.first), pair(a, t.second, u.second), back, across);
    if (weight != 0) {
      const __m128i bottom = lanes(pair(b, t.first, u.first), pair(b, t.second, u.second), back, across);
      mixed = lanes(mixed, bottom, up, down);
    }
    const __m128i two = _mm_packus_epi16(mixed, zero);
    line[size_t(blended[i])] = uint32_t(_mm_cvtsi128_si32(two));
    line[size_t(blended[i + 1])] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(two, 4)));
  }
#endif
  for (; i < end; ++i) line[size_t(blended[i])] = blendPixel(a, b, weight, taps[i]);
}

void SharpColumns::blend(std::span<const uint32_t> a, std::span<const uint32_t> b, uint32_t weight, uint32_t alpha,
                         std::span<uint32_t> out, int x0, int x1) {
  if (x0 >= x1) return;
  const bool same = a.data() == madeA_ && (weight == 0 || b.data() == madeB_) && weight == madeWeight_;
  if (!same) {
    made_.clear();
    madeA_ = a.data();
    madeB_ = b.data();
    madeWeight_ = weight;
  }
  const bool held =
      std::any_of(made_.begin(), made_.end(), [&](const auto& m) { return m.first <= x0 && x1 <= m.second; });
  if (!held) {
    make(a, b, weight, x0, x1);
    made_.emplace_back(x0, x1);
  }
  const std::span<const uint32_t> line = line_;
#if defined(__SSE2__)
  const __m128i al = _mm_set1_epi32(int(alpha));
  streamRow(
      out, x0, x1, [&](int x) { return line[size_t(x)] | alpha; },
      [&](int x) { return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + x)), al); });
#else
  streamRow(
      out, x0, x1, [&](int x) { return line[size_t(x)] | alpha; }, 0);
#endif
}

void darkenRow(std::span<uint32_t> out, uint32_t alpha, int x0, int x1) {
  for (int x = x0; x < x1; ++x) out[size_t(x)] = (out[size_t(x)] >> 1 & 0x7F7F7F) | alpha;
}

}  // namespace host
