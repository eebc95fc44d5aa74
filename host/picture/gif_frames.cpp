#include "host/picture/gif_frames.h"

#include <cstring>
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

}  // namespace

GifFrames::GifFrames(FrameSize size, const std::vector<uint32_t>& colours)
    : size_(size), fixed_(!colours.empty()), indices_(size_t(size.width) * size.height) {
  for (const uint32_t c : colours)
    if (index_.find(c) < 0) index_.add(c);
  if (fixed_) table_ = fullTable(index_);
}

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
  const size_t width = size_t(size_.width);
  int lastRow = -1;
  for (int y = 0; y < size_.height; ++y) {
    uint8_t* row = indices_.data() + size_t(y) * width;
    const int from = source(y, image.height, size_.height);
    if (from == lastRow) {  // a row shown twice
      std::memcpy(row, row - width, width);
      continue;
    }
    lastRow = from;
    const uint32_t* in = image.rgb.data() + size_t(from) * size_t(image.width);
    uint32_t last = in[columns_[0]];
    uint8_t lastIndex = indexOf(last);
    for (size_t x = 0; x < width; ++x) {
      const uint32_t c = in[columns_[x]];
      if (c != last) {
        last = c;
        lastIndex = indexOf(c);
      }
      row[x] = lastIndex;
    }
  }
  writeIndexedBmp(indices_, size_.width, size_.height, fixed_ ? table_ : fullTable(index_), out);
}

}  // namespace host
