// Display frames as the pictures of a GIF: scaled by nearest pixel, so that
// no colour appears that the frame did not have (text mode narrowed by
// leaving out each character's ninth column first, so that no glyph loses
// one of its eight), and indexed into a table of
// 256 colours, as 8-bit BMP images that ffmpeg's GIF encoder takes as they
// are. The table is one for the whole file when the run's colours are known
// beforehand, else each frame's own.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture/colour_index.h"
#include "host/picture/record_encoding.h"
#include "platform/frame_image.h"

namespace host {

class GifFrames {
 public:
  // `colours`: every colour the file will show (at most 256), or empty for
  // a table made from each frame.
  GifFrames(FrameSize size, const std::vector<uint32_t>& colours);

  // The next picture, in `out`. Colours beyond a full table (no frame of
  // the show has more than 80) take the nearest colour in it.
  void write(const vpc::FrameImage& image, std::vector<uint8_t>& out);

 private:
  uint8_t indexOf(uint32_t colour);

  FrameSize size_;
  bool fixed_;
  ColourIndex index_;
  std::vector<uint32_t> table_;  // 256 entries, those beyond the colours unused
  int inWidth_ = 0;
  uint8_t inMode_ = 0;
  std::vector<int> columns_;  // the source column of each output column
  std::vector<uint8_t> indices_;
};

}  // namespace host
