// Short messages drawn by a host over the scaled picture, as video players
// do: what a key did, fading after a few seconds, and a line that stays
// (figures, for instance). They are the host's, drawn on the window only:
// never part of the machine's picture, so never in its captures, recordings
// or screenshots.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/rect.h"

namespace host {

// The colour of the letters, over a dark backdrop.
inline constexpr uint32_t TEXT_INK = 0xF0F0F0;

// Lines of text in a corner of the picture, on a dark backdrop, `alpha`
// (of 255) opaque as a whole; or, for `pauseMark`, no lines but the mark of
// a pause, two bars. The text is UTF-8; the font has the VGA's characters.
struct TextBlock {
  enum class Corner { topLeft, bottomLeft, topRight };
  Corner corner = Corner::bottomLeft;
  std::vector<std::string> lines;
  uint8_t alpha = 255;
  bool pauseMark = false;
  bool operator==(const TextBlock&) const = default;
};

// A block drawn at a size: where it goes in the output and its pixels,
// 0xAARRGGBB, not premultiplied (alpha 0: the picture shows through).
struct TextImage {
  Rect where;
  std::vector<uint32_t> argb;  // where.w * where.h
};

// How many output pixels each font pixel takes for a picture area of this
// size: the 8x16 font at its size on a 640x480 area, and as much larger as a
// larger area is, so that a message takes the same share of the picture.
int textScale(Rect area);
// The same for a window of this size, from the 4:3 area it holds: the
// messages are as large whatever part of it the picture fills.
int textScaleForWindow(int width, int height);

// The block drawn in the 8x16 font of the VGA, each font pixel `scale`
// output pixels (textScale(area) when not given), each line wrapped at
// spaces (or cut) to fit the area's width; lines beyond its height are left
// out. Characters that are neither printable ASCII nor the middle dot show
// as '?'. Empty where nothing fits.
TextImage drawTextBlock(const TextBlock& block, Rect area, int scale);
TextImage drawTextBlock(const TextBlock& block, Rect area);

// Straight alpha `a` of 255 laid over `under` (0x..RRGGBB): the colour seen.
uint32_t blendOver(uint32_t argb, uint32_t under);

// The blocks a presenter shows, drawn once for each area they are shown in.
class TextLayer {
 public:
  // The blocks from now on; whether they differ from those before.
  bool set(std::span<const TextBlock> blocks);
  // Drawn for `area` at `scale` (textScaleForWindow of the window): again
  // when the blocks, the area or the scale changed.
  const std::vector<TextImage>& images(Rect area, int scale);
  bool empty() const { return blocks_.empty(); }
  // How many times images() has drawn them: a new count, new images.
  uint64_t drawings() const { return drawings_; }

 private:
  std::vector<TextBlock> blocks_;
  std::vector<TextImage> images_;
  Rect area_{};
  int scale_ = 0;
  bool drawn_ = false;
  uint64_t drawings_ = 0;
};

// The messages of a host: one at a time at the bottom, which stays for a
// while and then fades out, or down to dim and stays so; a status line at
// the top that stays until it is changed; and, while paused, a pause mark
// in the top right corner once no message is there at the bottom.
class PictureMessages {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds TIME{4000};
  static constexpr std::chrono::milliseconds FADE{1000};  // the last part of the time
  static constexpr uint8_t DIM = 112;                     // the alpha a message kept is faded to

  // Shown from `now` for `time`, in place of the message before; each line
  // of the text on a line of its own.
  void say(std::string_view text, Clock::time_point now, Clock::duration time = TIME);
  // The same, then kept dim at the bottom for as long as no other message
  // is shown, until another is kept.
  void sayAndKeep(std::string_view text, Clock::time_point now, Clock::duration time = TIME);
  // Takes the message down if it is this one; whether it was shown.
  bool withdraw(std::string_view text, Clock::time_point now);
  // The line at the top; empty for none.
  void status(std::string text) { status_ = std::move(text); }
  // Whether the show is paused.
  void paused(bool paused) { paused_ = paused; }

  // What is on the picture at `now`.
  std::vector<TextBlock> blocks(Clock::time_point now) const;

 private:
  std::string text_;
  Clock::time_point ends_{};
  std::string kept_;
  std::string status_;
  bool paused_ = false;
};

}  // namespace host
