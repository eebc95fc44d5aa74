#include "host/picture/gif_frames.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>

#include "host/picture/bmp_frame.h"

namespace host {
namespace {

// The colours, then distinct colours that are none of them up to 256: a
// table whose unused entries the encoder can never take for used ones.
std::vector<uint32_t> fullTable(const ColourIndex& index) {
  std::vector<uint32_t> table = index.colours();
  for (uint32_t c = 1; table.size() < ColourIndex::MAX_COLOURS; ++c)
    if (index.find(c) < 0) table.push_back(c);
  return table;
}

// The output pixel's centre, in source pixels.
int source(int i, int in, int out) { return int((2 * int64_t(i) + 1) * in / (2 * int64_t(out))); }

// Text mode's characters are 9 dots wide, the ninth blank or (for the
// line-drawing characters) the eighth again. A narrower picture leaves the
// ninth out first, so that every column of every glyph stays: at 640 wide,
// exactly that; narrower still, the rest by nearest pixel.
constexpr int CELL = 9;
constexpr int GLYPH = 8;

int sourceColumn(int x, const vpc::FrameImage& image, int out) {
  if (image.mode == 0x13 || image.width % CELL != 0 || out >= image.width) return source(x, image.width, out);
  const int glyphs = source(x, image.width / CELL * GLYPH, out);
  return glyphs / GLYPH * CELL + glyphs % GLYPH;
}

uint32_t distance(uint32_t a, uint32_t b) {
  uint32_t sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
    sum += uint32_t(d * d);
  }
  return sum;
}

// True when the eight colours from `p` on are all `c`.
bool sameColour8(const uint32_t* p, uint32_t c) {
#if defined(__SSE2__)
  const __m128i all = _mm_set1_epi32(int(c));
  const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), all);
  const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)), all);
  return _mm_movemask_epi8(_mm_and_si128(a, b)) == 0xFFFF;
#else
  return std::all_of(p, p + 8, [c](uint32_t v) { return v == c; });
#endif
}

}  // namespace

GifFrames::GifFrames(FrameSize size, const std::vector<uint32_t>& colours)
    : size_(size), fixed_(!colours.empty()), indices_(size_t(size.width) * size.height) {
  for (const uint32_t c : colours)
    if (index_.find(c) < 0) index_.add(c);
  if (fixed_) table_ = fullTable(index_);
}

// Takes an exact match first, then a new entry if the table is the frame's own and has room.
// Failing both, the smallest squared distance over the three channels wins, the lower index on a
// tie.
uint8_t GifFrames::indexOf(uint32_t colour) {
  if (const int i = index_.find(colour); i >= 0) return uint8_t(i);
  if (!fixed_ && index_.add(colour)) return uint8_t(index_.colours().size() - 1);
  uint8_t best = 0;
  uint32_t bestDistance = std::numeric_limits<uint32_t>::max();
  const std::vector<uint32_t>& colours = index_.colours();
  for (size_t i = 0; i < colours.size(); ++i)
    if (const uint32_t d = distance(colour, colours[i]); d < bestDistance) {
      bestDistance = d;
      best = uint8_t(i);
    }
  return best;
}

void GifFrames::write(const vpc::FrameImage& image, std::vector<uint8_t>& out) {
  if (image.width != inWidth_ || image.mode != inMode_) {
    inWidth_ = image.width;
    inMode_ = image.mode;
    columns_.resize(size_t(size_.width));
    for (int x = 0; x < size_.width; ++x) columns_[size_t(x)] = sourceColumn(x, image, size_.width);
  }
  if (!fixed_) index_.clear();
  const size_t width = size_t(size_.width), inWidth = size_t(image.width);
  const bool sameWidth = inWidth == width;
  const uint32_t* lastIn = nullptr;
  for (int y = 0; y < size_.height; ++y) {
    uint8_t* row = indices_.data() + size_t(y) * width;
    const uint32_t* in = image.rgb.data() + size_t(source(y, image.height, size_.height)) * inWidth;
    // A row shown twice, or one that repeats the row above it, as each
    // line of a display row does: the indices of the row before.
    if (lastIn != nullptr && (in == lastIn || std::memcmp(in, lastIn, inWidth * sizeof *in) == 0)) {
      std::memcpy(row, row - width, width);
      continue;
    }
    lastIn = in;
    uint32_t last = in[columns_[0]];
    uint8_t lastIndex = indexOf(last);
    const auto put = [&](size_t x, uint32_t c) {
      if (c != last) {
        last = c;
        lastIndex = indexOf(c);
      }
      row[x] = lastIndex;
    };
    if (sameWidth) {
      for (size_t x = 0; x < width;) {
        // Eight pixels of the colour before at once: most of a row is runs.
        if (x + 8 <= width && sameColour8(in + x, last)) {
          std::memset(row + x, lastIndex, 8);
          x += 8;
          continue;
        }
        put(x, in[x]);
        ++x;
      }
    } else {
      for (size_t x = 0; x < width; ++x) put(x, in[columns_[x]]);
    }
  }
  writeIndexedBmp(indices_, size_.width, size_.height, fixed_ ? table_ : fullTable(index_), out);
}

}  // namespace host
