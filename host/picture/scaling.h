// Where the picture goes in the window and which picture pixels make each
// window pixel, for each way of scaling.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/picture/rect.h"

namespace host {

// The 4:3 picture at scale 1: a window's size at --scale 1.
inline constexpr int BASE_WIDTH = 640;
inline constexpr int BASE_HEIGHT = 480;

// How the window's picture is scaled: by whole multiples only, black
// around; by whole multiples and then smoothly for the rest; or each window
// pixel from the nearest picture pixel.
enum class Scaling { integer, sharp, nearest };

// How the picture is drawn into the window.
struct Look {
  Scaling scaling = Scaling::sharp;
  bool scanlines = false;  // every second window line darkened
};

// The area the picture fills in an output of outW x outH: the largest 4:3
// rectangle, centred; for `integer` the largest whole multiple of the
// picture in each direction that fits, the two chosen to come closest to
// 4:3 (1280x800 of 640x400 on 1920x1080), or the 4:3 rectangle where not
// even one fits.
Rect pictureArea(Scaling scaling, int pictureW, int pictureH, int outW, int outH);

// One window pixel along a row or column: the picture pixels it blends and
// the share of the second, of 256.
struct Tap {
  int first = 0, second = 0;
  uint32_t weight = 0;
};

// The taps of `output` pixels from `source` ones. `sharp`: each source pixel
// repeated the largest whole number of times that fits, then that scaled
// linearly to the output, so that only pixels at the edges are blended;
// otherwise the nearest source pixel.
std::vector<Tap> scaleTaps(Scaling scaling, int source, int output);

// The output columns that take from each source column, for rectangles of
// what changed: those that take from source columns [first, end) of a row
// whose output columns are `columns` are [startOf[first], endOf[end]).
struct ColumnSpans {
  std::vector<int> startOf, endOf;  // source + 1 entries each
};
ColumnSpans columnSpans(std::span<const Tap> columns, int source);

// The next way of scaling, for the key that cycles them.
Scaling nextScaling(Scaling s);
constexpr const char* scalingName(Scaling s) {
  switch (s) {
    case Scaling::integer: return "integer";
    case Scaling::sharp: return "sharp";
    case Scaling::nearest: return "nearest";
  }
  return "";
}

}  // namespace host
