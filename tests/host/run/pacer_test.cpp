// Pacing the show to the clock: the window's deadlines and display slots,
// and the page's schedule of display refreshes.
#include "host/run/pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "host/run/refresh_schedule.h"
#include "platform/clock.h"
#include "platform/scan_timing.h"

namespace {

using std::chrono::nanoseconds;

TEST(HostRunPacer, DeadlinesFollowVirtualTimeExactly) {
  // 359,200 dots at 25.175 MHz, a dot being 40,000 / 1,007 ns: 14,268,123.1 ns a frame.
  const vpc::Ticks frame = vpc::MODE13_TIMING.unitsPerFrame();
  EXPECT_EQ(host::virtualNanoseconds(frame), 14'268'123);
  // An hour of frames (252,310) lands on its nanosecond: no drift.
  EXPECT_EQ(host::virtualNanoseconds(frame * 252'310), 252'310LL * 359'200 * 40'000 / 1'007);
  EXPECT_EQ(host::virtualNanoseconds(vpc::Ticks(vpc::UNITS_PER_SECOND) * 86'400 * 365), 31'536'000'000'000'000LL);

  const host::Pacer::Clock::time_point start{};
  host::Pacer pacer(start);
  const nanoseconds seventyFrames(70LL * 359'200 * 40'000 / 1'007);
  EXPECT_EQ(pacer.deadline(frame * 70, start), start + seventyFrames);
  // Running late within bounds: the deadline stays where it was.
  EXPECT_EQ(pacer.deadline(frame * 70, start + std::chrono::milliseconds(1100)), start + seventyFrames);
}

TEST(HostRunPacer, AStallMovesTheStartInsteadOfRacing) {
  const host::Pacer::Clock::time_point start{};
  host::Pacer pacer(start);
  const vpc::Ticks frame = vpc::MODE13_TIMING.unitsPerFrame();
  // Ten seconds suspended at frame 100: frame 100 is due now, frame 101 one
  // frame later, not at once.
  const auto resumed = start + std::chrono::seconds(10) + nanoseconds(host::virtualNanoseconds(frame * 100));
  EXPECT_EQ(pacer.deadline(frame * 100, resumed), resumed);
  EXPECT_EQ(pacer.deadline(frame * 101, resumed) - resumed,
            nanoseconds(host::virtualNanoseconds(frame * 101) - host::virtualNanoseconds(frame * 100)));
}

TEST(HostRunPacer, ASlowerDisplayLeavesFramesOutEvenly) {
  const nanoseconds frame(host::virtualNanoseconds(vpc::MODE13_TIMING.unitsPerFrame()));
  constexpr int FRAMES = 7009;  // 100 s
  constexpr double MACHINE_HZ = 25'175'000.0 / 359'200;
  for (const int hz : {0, 30, 50, 60, 75, 144}) {
    host::DisplaySlots slots(hz);
    std::vector<int> shown;  // 1 for each frame shown
    for (int n = 0; n < FRAMES; ++n) shown.push_back(slots.due(frame * n + std::chrono::microseconds(200)));
    const double perFrame = hz == 0 ? 1.0 : std::min(1.0, hz / MACHINE_HZ);
    int total = 0;
    for (const int s : shown) total += s;
    EXPECT_NEAR(total, perFrame * FRAMES, 1.0) << hz << " Hz";
    // No bursts: any 7 frames in a row (0.1 s) show their share, give or take one.
    for (int n = 0; n + 7 <= FRAMES; ++n) {
      int window = 0;
      for (int i = n; i < n + 7; ++i) window += shown[size_t(i)];
      ASSERT_NEAR(window, perFrame * 7, 1.0) << hz << " Hz, frames " << n << " on";
    }
  }
}

// What a display shows at each of its refreshes, the schedule followed as
// the page follows it.
TEST(HostRunRefreshSchedule, EachRefreshShowsTheNewestFrameEndedByThen) {
  using std::chrono::nanoseconds;
  using Step = host::RefreshSchedule::Step;
  const vpc::Ticks frame = vpc::MODE13_TIMING.unitsPerFrame();
  const host::Pacer::Clock::time_point start{};
  // The newest frame that has ended `since` after the start, counted apart
  // from the schedule.
  const auto newestEnded = [&](nanoseconds since) {
    int64_t m = -1;
    while (host::virtualNanoseconds(frame * vpc::Ticks(m + 2)) <= since.count()) ++m;
    return m;
  };
  for (const double hz : {30.0, 57.3, 60.0, 70.0, 75.0, 120.0, 144.0, 240.0}) {
    host::RefreshSchedule schedule(start);
    uint64_t next = 0;  // the next frame to start
    int64_t shown = -1;
    int64_t leftOut = 0, shownTwice = 0;
    const int refreshes = int(hz * 20);  // 20 s
    for (int k = 1; k <= refreshes; ++k) {
      const nanoseconds since(int64_t(k * 1e9 / hz) + 300'000);
      schedule.refresh(start + since);
      const int64_t before = shown;
      int shows = 0;
      for (Step step; (step = schedule.frameStarts(frame * next, frame * (next + 1))) != Step::wait; ++next) {
        if (next == 0 || step != Step::showLast) continue;
        shown = int64_t(next) - 1;
        ++shows;
      }
      ASSERT_EQ(shown, newestEnded(since)) << hz << " Hz, refresh " << k;
      ASSERT_LE(shows, 1) << hz << " Hz, refresh " << k << ": one picture a refresh is enough";
      leftOut += std::max<int64_t>(0, shown - before - 1);
      shownTwice += shown == before;
    }
    // Slower displays leave frames out, faster ones show some for two
    // refreshes, never both.
    EXPECT_TRUE(leftOut == 0 || shownTwice == 0) << hz << " Hz";
  }

  // After a stall (a laptop asleep for ten seconds) the show goes on from
  // the frame it stood at, not ten seconds later.
  host::RefreshSchedule schedule(start);
  uint64_t next = 0;
  const auto runTo = [&](nanoseconds since) {
    schedule.refresh(start + since);
    while (schedule.frameStarts(frame * next, frame * (next + 1)) != Step::wait) ++next;
  };
  for (int k = 1; k <= 60; ++k) runTo(nanoseconds(k * 1'000'000'000LL / 60));
  const uint64_t stoodAt = next;
  runTo(nanoseconds(11'000'000'000));
  EXPECT_EQ(next, stoodAt + 1);
  runTo(nanoseconds(11'000'000'000 + 1'000'000'000 / 60));
  EXPECT_EQ(next, stoodAt + 2);
}

}  // namespace
