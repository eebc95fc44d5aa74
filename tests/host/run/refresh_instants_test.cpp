// The frame on the screen at each refresh of a display of another rate,
// against the virtual-time schedule worked out refresh by refresh.
#include "host/run/refresh_instants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A display frame of mode 0x13 in virtual time: 800 dots by 449 lines.
constexpr uint64_t FRAME = vpc::UNITS_PER_DOT_MODE13 * 800 * 449;

struct Shown {
  uint64_t frame;
  double weight;
};

// Frames 0 to n-1 of mode 0x13, the first ending at `origin`.
std::vector<Shown> refreshesOver(host::RefreshRate rate, uint64_t n, vpc::Ticks origin) {
  host::RefreshInstants instants(rate);
  std::vector<Shown> shown;
  for (uint64_t f = 0; f + 1 < n; ++f)
    instants.refreshesOf(origin + vpc::Ticks(f) * FRAME, origin + vpc::Ticks(f + 1) * FRAME, [&](double w) {
      shown.push_back({f, w});
    });
  return shown;
}

// Refresh k at k / rate seconds after the first frame's end shows frame
// floor(k / rate / frame period), the newest ended by then, weighted by
// the rest; a rate below the display's leaves frames out evenly, one above
// shows some twice, and none is ever shown out of order.
TEST(HostRunRefreshInstants, EachRefreshShowsTheNewestFrameEndedByThen) {
  const host::RefreshRate rates[] = {{60, 1}, {50, 1}, {30, 1}, {24, 1}, {120, 1}, {30000, 1001}};
  constexpr uint64_t FRAMES = 7009;  // a hundred seconds of the show
  for (const auto& rate : rates) {
    const std::vector<Shown> shown = refreshesOver(rate, FRAMES, vpc::Ticks(123456789) * 1000);
    const long double period = (long double)FRAME / vpc::UNITS_PER_SECOND;
    const long double every = (long double)rate.per / rate.frames;
    // Every refresh before the last frame's end, and none after.
    EXPECT_EQ(shown.size(), uint64_t(std::ceil((FRAMES - 1) * period / every))) << rate.frames << "/" << rate.per;
    for (uint64_t k = 0; k < shown.size(); ++k) {
      const long double at = k * every / period;  // in frames after the first's end
      ASSERT_EQ(shown[k].frame, uint64_t(std::floor(at))) << rate.frames << "/" << rate.per << ", refresh " << k;
      EXPECT_NEAR(shown[k].weight, double(at - std::floor(at)), 1e-9) << rate.frames << "/" << rate.per;
    }
  }
}

// At 60 a second the 70.086 frames are shown six in seven, never two left
// out in a row.
TEST(HostRunRefreshInstants, SixtyAStepLeavesOutOneFrameInSevenEvenly) {
  const std::vector<Shown> shown = refreshesOver({60, 1}, 701, 0);
  EXPECT_EQ(shown.size(), 600u);  // 700 frame periods of 1/70.086 s
  for (size_t k = 1; k < shown.size(); ++k) {
    const uint64_t step = shown[k].frame - shown[k - 1].frame;
    EXPECT_TRUE(step == 1 || step == 2) << "refresh " << k;
  }
}

}  // namespace
