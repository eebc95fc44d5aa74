// How the window's picture is scaled: where it goes for each way of scaling,
// and which picture pixels make each window pixel.
#include "host/picture/scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using host::Rect;
using host::Scaling;

TEST(HostPictureScaling, WhereThePictureGoes) {
  const struct {
    Scaling scaling;
    int pictureW, pictureH, outW, outH;
    Rect area;
  } cases[] = {
      // Whole multiples each way, the pair closest to 4:3: 2x2 of 640x400
      // on 1080p (16:10 beats 2.4:1), 2x2 of the 720x400 text mode.
      {Scaling::integer, 640, 400, 1920, 1080, {320, 140, 1280, 800}},
      {Scaling::integer, 720, 400, 1920, 1080, {240, 140, 1440, 800}},
      {Scaling::integer, 640, 400, 640, 480, {0, 40, 640, 400}},
      {Scaling::integer, 640, 400, 2560, 1440, {320, 120, 1920, 1200}},
      // Not even once: the 4:3 area, as the others fill.
      {Scaling::integer, 640, 400, 600, 400, {33, 0, 533, 400}},
      {Scaling::sharp, 640, 400, 1920, 1080, {240, 0, 1440, 1080}},
      {Scaling::nearest, 720, 400, 1280, 1024, {0, 32, 1280, 960}},
  };
  for (const auto& c : cases) {
    const Rect a = host::pictureArea(c.scaling, c.pictureW, c.pictureH, c.outW, c.outH);
    SCOPED_TRACE(std::string(host::scalingName(c.scaling)) + " " + std::to_string(c.pictureW) + " in " +
                 std::to_string(c.outW) + "x" + std::to_string(c.outH));
    EXPECT_EQ(a.x, c.area.x);
    EXPECT_EQ(a.y, c.area.y);
    EXPECT_EQ(a.w, c.area.w);
    EXPECT_EQ(a.h, c.area.h);
  }
}

// Sharp: a window pixel whose centre lies a pixel or more inside a picture
// pixel is that pixel's colour alone; nearer an edge it blends the two
// pixels there, more of the second the further on, over at most 2 window
// pixels an edge.
TEST(HostPictureScaling, SharpBlendsOnlyAtTheEdges) {
  for (const auto& [source, output] : {std::pair{640, 1440}, {400, 1080}, {400, 960}, {640, 1280}, {720, 1920}}) {
    SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(output));
    const std::vector<host::Tap> taps = host::scaleTaps(Scaling::sharp, source, output);
    ASSERT_EQ(taps.size(), size_t(output));
    const double ratio = double(output) / source;
    int blendedHere = 0, lastEdge = -1;
    uint32_t lastWeight = 0;
    for (int d = 0; d < output; ++d) {
      const host::Tap& t = taps[size_t(d)];
      const double centre = (d + 0.5) / ratio;  // in picture pixels
      const int pixel = int(centre);
      const double toEdge = std::min(centre - pixel, pixel + 1 - centre) * ratio;  // in window pixels
      if (toEdge >= 1.0) {
        EXPECT_EQ(t.weight, 0u) << "window pixel " << d;
        EXPECT_EQ(t.first, pixel) << "window pixel " << d;
        continue;
      }
      if (t.weight == 0) continue;
      // Between two neighbours, around the edge nearest to this pixel.
      const int edge = int(std::lround(centre));
      EXPECT_EQ(t.first, edge - 1) << "window pixel " << d;
      EXPECT_EQ(t.second, edge) << "window pixel " << d;
      if (edge != lastEdge) {
        blendedHere = 0;
        lastWeight = 0;
      }
      EXPECT_GT(t.weight, lastWeight) << "window pixel " << d;
      EXPECT_LE(++blendedHere, 2) << "edge " << edge;
      lastEdge = edge;
      lastWeight = t.weight;
    }
    // A whole multiple needs no blending at all.
    if (output % source == 0) {
      for (const host::Tap& t : taps) EXPECT_EQ(t.weight, 0u);
    }
  }
}

TEST(HostPictureScaling, IntegerAndNearestTakeOnePixel) {
  // Twice: each picture column exactly two window columns.
  const std::vector<host::Tap> twice = host::scaleTaps(Scaling::integer, 640, 1280);
  for (int d = 0; d < 1280; ++d) {
    EXPECT_EQ(twice[size_t(d)].first, d / 2);
    EXPECT_EQ(twice[size_t(d)].weight, 0u);
  }
  // 2.4 times: rows of 2 and 3, never blended.
  const std::vector<host::Tap> uneven = host::scaleTaps(Scaling::nearest, 400, 960);
  std::vector<int> height(400);
  for (const host::Tap& t : uneven) {
    EXPECT_EQ(t.weight, 0u);
    ++height[size_t(t.first)];
  }
  for (const int h : height) EXPECT_TRUE(h == 2 || h == 3) << h;
}

}  // namespace
