/*
 * Turns short messages into small ARGB images to lay over a picture. PictureMessages keeps the
 * texts with their end time and gives the blocks for one moment; TextLayer holds such blocks and
 * draws them again only when they, the area or the scale differ; drawTextBlock converts, wraps and
 * paints one block. New blocks have to go through set() before images() can show them. Sizes are
 * worked out in font pixels and multiplied by the scale.
 */
#include "host/picture/picture_text.h"

#include <algorithm>

#include "platform/text_font.h"

namespace host {
namespace {

constexpr int GLYPH_W = 8, GLYPH_H = 16;
// The area on which the font is drawn at its own size.
constexpr int BASE_AREA_W = 640, BASE_AREA_H = 480;
// In font pixels: around the text inside the backdrop, and from the corner.
constexpr int PADDING = 4, MARGIN = 8;
constexpr uint32_t BACKDROP_ALPHA = 176;

// The lines cut to at most `columns` characters, at a space where there is one.
std::vector<std::string> wrap(const std::vector<std::string>& lines, size_t columns) {
  std::vector<std::string> out;
  for (std::string_view rest : lines) {
    // The body runs at least once, so that an empty line stays as a blank one.
    do {
      if (rest.size() <= columns) {
        out.emplace_back(rest);
        break;
      }
      // A space at index `columns` itself still counts, as the piece before it just fits: "ab cd
      // ef" at 5 columns becomes "ab cd" and "ef". One at index 0 is not used, since it would give
      // an empty piece.
      size_t cut = rest.rfind(' ', columns);
      const bool atSpace = cut != std::string_view::npos && cut > 0;
      if (!atSpace) cut = columns;
      out.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(atSpace ? cut + 1 : cut);
    } while (!rest.empty());
  }
  return out;
}

// The middle dot, in UTF-8 and in the VGA's character set.
constexpr std::string_view MIDDLE_DOT = "\xC2\xB7";
constexpr char VGA_MIDDLE_DOT = '\xFA';

// The line in the font's characters, one a column.
std::string inFont(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto u = static_cast<unsigned char>(line[i]);
    // Any other character beyond ASCII gives one '?' for each of its UTF-8 bytes.
    if (line.substr(i, MIDDLE_DOT.size()) == MIDDLE_DOT) {
      out += VGA_MIDDLE_DOT;
      i += MIDDLE_DOT.size() - 1;
    } else {
      out += u >= 0x20 && u < 0x7F ? char(u) : '?';
    }
  }
  return out;
}

// Two bars on a square backdrop, font pixels of `s` output pixels each.
TextImage drawPauseMark(const TextBlock& block, Rect area, int s) {
  constexpr int SIDE = 16, BAR = 4, GAP = 4;  // in font pixels, inside the padding
  const int pad = PADDING * s, margin = MARGIN * s;
  TextImage image;
  Rect& r = image.where;
  r.w = r.h = SIDE * s + 2 * pad;
  // The mark is drawn whole or not at all: at scale 1 it is 24 pixels square and needs an area of
  // 40 by 40.
  if (r.w + 2 * margin > area.w || r.h + 2 * margin > area.h) return {};
  r.x = area.x + area.w - margin - r.w;
  r.y = area.y + margin;
  image.argb.assign(size_t(r.w) * size_t(r.h), (BACKDROP_ALPHA * block.alpha / 255) << 24);
  const uint32_t ink = uint32_t(block.alpha) << 24 | TEXT_INK;
  // This is 2, so the bars cover font columns 2 to 5 and 10 to 13 of the 16.
  const int left = (SIDE - 2 * BAR - GAP) / 2;
  for (int y = pad + 2 * s; y < pad + (SIDE - 2) * s; ++y)
    for (const int bar : {left, left + BAR + GAP})
      for (int x = pad + bar * s; x < pad + (bar + BAR) * s; ++x) image.argb[size_t(y) * size_t(r.w) + size_t(x)] = ink;
  return image;
}

}  // namespace

// Whole steps, by the tighter side: 1920x1080 gives min(3, 2) = 2. Areas below the base size still
// get 1.
int textScale(Rect area) { return std::max(1, std::min(area.w / BASE_AREA_W, area.h / BASE_AREA_H)); }

int textScaleForWindow(int width, int height) {
  // The width of the largest 4:3 area inside: 1920x1080 holds 1440x1080, so the scale is 2.
  const int w = std::min(width, height * 4 / 3);
  return textScale({0, 0, w, w * 3 / 4});
}

TextImage drawTextBlock(const TextBlock& block, Rect area) { return drawTextBlock(block, area, textScale(area)); }

TextImage drawTextBlock(const TextBlock& block, Rect area, int scale) {
  const int s = std::max(1, scale);
  if (block.pauseMark) return drawPauseMark(block, area, s);
  const int pad = PADDING * s, margin = MARGIN * s;
  // Margin and padding come off both sides: 640x480 at scale 1 leaves 616 / 8 = 77 columns and 456
  // / 16 = 28 rows.
  const int columns = (area.w - 2 * (margin + pad)) / (GLYPH_W * s);
  const int rows = (area.h - 2 * (margin + pad)) / (GLYPH_H * s);
  if (columns < 1 || rows < 1 || block.lines.empty()) return {};
  std::vector<std::string> lines;
  for (const std::string& line : block.lines) lines.push_back(inFont(line));
  // Wrapping counts bytes, so it must follow inFont, after which each byte is one column.
  lines = wrap(lines, size_t(columns));
  if (lines.size() > size_t(rows)) lines.resize(size_t(rows));
  size_t widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, l.size());
  if (widest == 0) return {};

  TextImage image;
  Rect& r = image.where;
  r.w = int(widest) * GLYPH_W * s + 2 * pad;
  r.h = int(lines.size()) * GLYPH_H * s + 2 * pad;
  r.x = area.x + margin;
  r.y = block.corner == TextBlock::Corner::topLeft ? area.y + margin : area.y + area.h - margin - r.h;
  // The backdrop fades along with the letters: a block alpha of 255 gives 176, one of 112 gives
  // 77.
  const uint32_t backdrop = (BACKDROP_ALPHA * block.alpha / 255) << 24;
  const uint32_t ink = uint32_t(block.alpha) << 24 | TEXT_INK;
  image.argb.assign(size_t(r.w) * size_t(r.h), backdrop);
  for (size_t line = 0; line < lines.size(); ++line) {
    for (size_t col = 0; col < lines[line].size(); ++col) {
      // A glyph is 16 bytes, one a row from the top, its highest bit the leftmost pixel.
      const uint8_t* glyph = &vpc::TEXT_FONT[size_t(static_cast<unsigned char>(lines[line][col])) * GLYPH_H];
      const int x0 = pad + int(col) * GLYPH_W * s, y0 = pad + int(line) * GLYPH_H * s;
      for (int gy = 0; gy < GLYPH_H * s; ++gy) {
        const uint8_t bits = glyph[gy / s];
        uint32_t* row = &image.argb[size_t(y0 + gy) * size_t(r.w) + size_t(x0)];
        for (int gx = 0; gx < GLYPH_W * s; ++gx)
          if ((bits & (0x80 >> (gx / s))) != 0) row[gx] = ink;
      }
    }
  }
  return image;
}

uint32_t blendOver(uint32_t argb, uint32_t under) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb & 0xFFFFFF;
  if (a == 0) return under & 0xFFFFFF;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t src = argb >> shift & 0xFF, dst = under >> shift & 0xFF;
    out |= ((src * a + dst * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

bool TextLayer::set(std::span<const TextBlock> blocks) {
  // Equal blocks leave the images as drawn, so a caller may pass the same ones for every frame at
  // little cost.
  if (std::equal(blocks.begin(), blocks.end(), blocks_.begin(), blocks_.end())) return false;
  blocks_.assign(blocks.begin(), blocks.end());
  drawn_ = false;
  return true;
}

// The reference is to the layer's own list, which the next redraw replaces. Blocks that do not fit
// are left out, so there may be fewer images than blocks.
const std::vector<TextImage>& TextLayer::images(Rect area, int scale) {
  if (drawn_ && area == area_ && scale == scale_) return images_;
  images_.clear();
  for (const TextBlock& b : blocks_)
    if (TextImage image = drawTextBlock(b, area, scale); !image.argb.empty()) images_.push_back(std::move(image));
  area_ = area;
  scale_ = scale;
  drawn_ = true;
  ++drawings_;
  return images_;
}

void PictureMessages::say(std::string_view text, Clock::time_point now, Clock::duration time) {
  text_ = std::string(text);
  ends_ = now + time;
}

void PictureMessages::sayAndKeep(std::string_view text, Clock::time_point now, Clock::duration time) {
  say(text, now, time);
  kept_ = std::string(text);
}

// A message whose time is over counts as not shown. The kept text is untouched: if it was the one
// withdrawn, it goes dim at once.
bool PictureMessages::withdraw(std::string_view text, Clock::time_point now) {
  if (text_ != text || now >= ends_) return false;
  text_.clear();
  return true;
}

std::vector<TextBlock> PictureMessages::blocks(Clock::time_point now) const {
  std::vector<TextBlock> out;
  if (!status_.empty()) out.push_back({.corner = TextBlock::Corner::topLeft, .lines = {status_}});
  const bool saying = !text_.empty() && now < ends_;
  if (const std::string& text = saying ? text_ : kept_; !text.empty()) {
    TextBlock message;
    for (size_t start = 0;;) {
      const size_t end = text.find('\n', start);
      // For the last line `end` is npos, and substr cuts the oversized count to what remains.
      message.lines.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // Fading out, or down to dim for the message kept.
    const int least = text == kept_ ? DIM : 0;
    const auto left =
        saying ? std::chrono::duration_cast<std::chrono::milliseconds>(ends_ - now) : std::chrono::milliseconds(0);
    // With 500 ms left, a passing message has alpha 127 and a kept one 112 + 71 = 183; once its
    // time is over, the kept one stays at 112.
    if (left < FADE) message.alpha = uint8_t(least + (255 - least) * left.count() / FADE.count());
    out.push_back(std::move(message));
  }
  if (paused_ && !saying) out.push_back({.corner = TextBlock::Corner::topRight, .lines = {}, .pauseMark = true});
  return out;
}

}  // namespace host
