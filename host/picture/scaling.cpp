/*
 * Computes the rectangle the picture fills and, for an output pixel, the source pixels it blends.
 * scaleTaps handles one axis at a time, and columnSpans inverts its result for the columns.
 * Nothing is kept between calls.
 */
#include "host/picture/scaling.h"

#include <algorithm>
#include <cmath>

namespace host {

Rect pictureArea(Scaling scaling, int pictureW, int pictureH, int outW, int outH) {
  if (scaling == Scaling::integer && pictureW > 0 && pictureH > 0 && pictureW <= outW && pictureH <= outH) {
    const int ky = outH / pictureH;
    int kx = 1;
    double best = 1e9;
    for (int k = 1; k * pictureW <= outW; ++k) {
      // The logarithm makes too wide and too narrow by the same factor equally bad. For 640x400 on
      // 1920x1080, ky is 2 and kx of 1, 2, 3 gives 0.6, 1.2, 1.8 times 4:3, so 2 wins.
      const double off = std::abs(std::log(double(k * pictureW) / double(ky * pictureH) * 3.0 / 4.0));
      if (off < best) {
        best = off;
        kx = k;
      }
    }
    const int w = kx * pictureW, h = ky * pictureH;
    return {(outW - w) / 2, (outH - h) / 2, w, h};
  }
  int w = outW, h = outW * 3 / 4;
  if (h > outH) {
    h = outH;
    w = outH * 4 / 3;
  }
  return {(outW - w) / 2, (outH - h) / 2, w, h};
}

std::vector<Tap> scaleTaps(Scaling scaling, int source, int output) {
  std::vector<Tap> taps(size_t(std::max(output, 0)));
  if (source <= 0) return taps;
  if (scaling != Scaling::sharp) {
    // The source pixel under the centre of each output pixel.
    for (int d = 0; d < output; ++d) {
      const int s = int((int64_t(d) * 2 + 1) * source / (2 * int64_t(output)));
      taps[size_t(d)] = {s, s, 0};
    }
    return taps;
  }
  const int64_t k = std::max(1, output / source), prescaled = k * source;
  for (int d = 0; d < output; ++d) {
    // The output pixel's centre among the prescaled pixels' centres, in
    // units of 1/(2 * output): between pixel i and i + 1 at fraction f.
    const int64_t at = (int64_t(d) * 2 + 1) * prescaled - output;
    int64_t i = 0, weight = 0;
    if (at > 0) {
      i = at / (2 * int64_t(output));
      weight = ((at % (2 * int64_t(output))) * 256 + output) / (2 * int64_t(output));
    }
    const int64_t next = std::min(i + 1, prescaled - 1);
    // Source 2 and output 5 give k = 2; output pixel 2 falls halfway between prescaled pixels 1
    // and 2, so it blends sources 0 and 1 at weight 128. Within one source pixel the weight
    // becomes 0, which columnSpans reads as first alone.
    const int first = int(std::min(i, prescaled - 1) / k), second = int(next / k);
    taps[size_t(d)] = {first, second, first == second ? 0u : uint32_t(weight)};
  }
  return taps;
}

ColumnSpans columnSpans(std::span<const Tap> columns, int source) {
  const int output = int(columns.size());
  ColumnSpans spans{std::vector<int>(size_t(source) + 1, output), std::vector<int>(size_t(source) + 1, output)};
  // Both cursors only move forward, so the taps must not decrease. Taps 0, 0, 0 with 1, 1, 1 give
  // startOf 0, 2, 5 and endOf 0, 3, 5.
  for (int x = 0, start = 0, end = 0; x < output; ++x) {
    const Tap& t = columns[size_t(x)];
    const int last = t.weight == 0 ? t.first : t.second;  // the last source column it takes from
    for (; start <= last; ++start) spans.startOf[size_t(start)] = x;
    for (; end <= t.first; ++end) spans.endOf[size_t(end)] = x;
  }
  return spans;
}

Scaling nextScaling(Scaling s) {
  switch (s) {
    case Scaling::integer: return Scaling::sharp;
    case Scaling::sharp: return Scaling::nearest;
    case Scaling::nearest: return Scaling::integer;
  }
  return Scaling::sharp;
}

}  // namespace host
