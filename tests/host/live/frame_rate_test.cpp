// The window's frames a second for --fps: counted over each whole second.
#include "host/live/frame_rate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace {

using host::FrameRate;
using namespace std::chrono;

TEST(HostLiveFrameRate, IsTheFramesOfEachWholeSecond) {
  struct Case {
    nanoseconds period;
    int frames;                 // shown one period apart, the first at 0
    std::vector<double> rates;  // what the count says, in order
    const char* lastText;
  };
  const Case cases[] = {
      {milliseconds(10), 100, {}, nullptr},  // a second not yet over
      {milliseconds(10), 101, {100.0}, "100.0 frames a second"},
      {milliseconds(10), 301, {100.0, 100.0, 100.0}, "100.0 frames a second"},
      {nanoseconds(1'000'000'000 / 70), 160, {70.0, 70.0}, "70.0 frames a second"},
      {milliseconds(400), 7, {2.5, 2.5}, "2.5 frames a second"},  // slower than one a second
  };
  for (const Case& c : cases) {
    FrameRate rate;
    std::vector<double> said;
    const FrameRate::Clock::time_point start{};
    for (int i = 0; i < c.frames; ++i) {
      if (const std::optional<double> r = rate.shown(start + c.period * i)) said.push_back(*r);
    }
    ASSERT_EQ(said.size(), c.rates.size()) << "period " << c.period.count() << " ns, " << c.frames << " frames";
    for (size_t i = 0; i < said.size(); ++i) {
      EXPECT_NEAR(said[i], c.rates[i], 0.05) << "report " << i;
    }
    if (c.lastText != nullptr) {
      EXPECT_EQ(FrameRate::text(said.back()), c.lastText);
    }
  }
}

}  // namespace
