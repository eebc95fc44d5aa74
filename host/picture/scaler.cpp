/*
 * Resizes a picture in two passes, using weights worked out beforehand. The constructor turns each
 * output column and row into a run of weighted input indices, all kept in one shared list. A scale
 * call first brings every input row to the output width in the wide buffer, then blends those rows
 * into output rows. Each call overwrites that buffer, so calls on one Scaler must not overlap.
 */
#include "host/picture/scaler.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

constexpr uint32_t WEIGHT_BITS = 8;
constexpr uint32_t WEIGHT_ONE = 1u << WEIGHT_BITS;
// Added before the shift so that it rounds to nearest. With weights summing to 256 the largest sum
// is 255 * 256 + 128 = 65,408, which still shifts down to 255.
constexpr uint32_t HALF = WEIGHT_ONE / 2;

}  // namespace

Scaler::Scaler(int inWidth, int inHeight, int outWidth, int outHeight)
    : inWidth_(inWidth), inHeight_(inHeight), outWidth_(outWidth), outHeight_(outHeight) {
  columns_ = taps(inWidth, outWidth);
  rows_ = taps(inHeight, outHeight);
  wide_.resize(size_t(inHeight) * outWidth * 3);
}

// Output pixel o covers input [o * in / out, (o + 1) * in / out). In units of
// 1 / out of an input pixel, that is [o * in, (o + 1) * in): exact integers.
std::vector<Scaler::Taps> Scaler::taps(int in, int out) {
  std::vector<Taps> result(static_cast<size_t>(out));
  for (int o = 0; o < out; ++o) {
    const int64_t from = int64_t(o) * in, to = int64_t(o + 1) * in;
    Taps& t = result[size_t(o)];
    // An index rather than a pointer: the list may move as it grows, and columns and rows both
    // append to it.
    t.first = uint32_t(taps_.size());
    uint32_t given = 0;
    for (int64_t i = from / out; i * out < to && i < in; ++i) {
      const int64_t covered = std::min(to, (i + 1) * out) - std::max(from, i * out);
      // For 3 pixels into 2, output pixel 0 spans [0, 3): 2 units in input pixel 0 and 1 in pixel
      // 1, so the weights are 171 and 85.
      const uint32_t w = uint32_t((covered * WEIGHT_ONE + in / 2) / in);
      // A sliver too thin to round to 1/256 gets no tap.
      if (w == 0) continue;
      taps_.push_back({int(i), w});
      given += w;
    }
    t.count = uint32_t(taps_.size()) - t.first;
    // Rounding must not change the brightness: the largest tap takes the rest.
    const auto begin = taps_.begin() + t.first;
    auto largest = std::max_element(begin, taps_.end(), [](const Tap& a, const Tap& b) { return a.weight < b.weight; });
    // 3 pixels into 1 give 85 each, 255 in all, so the first becomes 86. Where the weights sum
    // past 256, the unsigned difference wraps and the addition takes the excess off.
    largest->weight += WEIGHT_ONE - given;
  }
  return result;
}

// First across: each input row once, to the output width.
void Scaler::scaleRows(std::span<const uint32_t> in) {
  for (int y = 0; y < inHeight_; ++y) {
    const uint32_t* src = in.data() + size_t(y) * inWidth_;
    uint8_t* out = wide_.data() + size_t(y) * outWidth_ * 3;
    for (int x = 0; x < outWidth_; ++x) {
      const Taps& t = columns_[size_t(x)];
      // A lone tap holds the full 256, so a plain copy equals the weighted sum.
      if (t.count == 1) {
        const uint32_t c = src[taps_[t.first].index];
        out[3 * x] = uint8_t(c >> 16);
        out[3 * x + 1] = uint8_t(c >> 8);
        out[3 * x + 2] = uint8_t(c);
        continue;
      }
      uint32_t r = HALF, g = HALF, b = HALF;
      for (uint32_t k = t.first; k < t.first + t.count; ++k) {
        const uint32_t c = src[taps_[k].index], w = taps_[k].weight;
        r += (c >> 16 & 0xFF) * w;
        g += (c >> 8 & 0xFF) * w;
        b += (c & 0xFF) * w;
      }
      out[3 * x] = uint8_t(r >> WEIGHT_BITS);
      out[3 * x + 1] = uint8_t(g >> WEIGHT_BITS);
      out[3 * x + 2] = uint8_t(b >> WEIGHT_BITS);
    }
  }
}

// Then down: output row y from the wide rows it covers.
void Scaler::blendRow(int y, uint8_t* out) {
  const Taps& t = rows_[size_t(y)];
  const size_t bytes = size_t(outWidth_) * 3;
  if (t.count == 1) {
    std::memcpy(out, wide_.data() + size_t(taps_[t.first].index) * bytes, bytes);
    return;
  }
  if (t.count == 2) {  // enlarging: one row boundary inside the output row
    const uint8_t* a = wide_.data() + size_t(taps_[t.first].index) * bytes;
    const uint8_t* b = wide_.data() + size_t(taps_[t.first + 1].index) * bytes;
    const uint32_t wa = taps_[t.first].weight, wb = taps_[t.first + 1].weight;
    for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t((a[i] * wa + b[i] * wb + HALF) >> WEIGHT_BITS);
    return;
  }
  std::vector<uint32_t> sum(bytes, HALF);
  for (uint32_t k = t.first; k < t.first + t.count; ++k) {
    const uint8_t* row = wide_.data() + size_t(taps_[k].index) * bytes;
    const uint32_t w = taps_[k].weight;
    for (size_t i = 0; i < bytes; ++i) sum[i] += row[i] * w;
  }
  for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(sum[i] >> WEIGHT_BITS);
}

void Scaler::scale(std::span<const uint32_t> in, std::span<uint8_t> out) {
  // Must come first: blendRow reads only the wide rows, not the input.
  scaleRows(in);
  for (int y = 0; y < outHeight_; ++y) blendRow(y, out.data() + size_t(y) * outWidth_ * 3);
}

void Scaler::scale(std::span<const uint32_t> in, std::span<uint32_t> out) {
  scaleRows(in);
  std::vector<uint8_t> row(size_t(outWidth_) * 3);
  for (int y = 0; y < outHeight_; ++y) {
    blendRow(y, row.data());
    uint32_t* o = out.data() + size_t(y) * outWidth_;
    for (int x = 0; x < outWidth_; ++x)
      o[x] = uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
  }
}

}  // namespace host
