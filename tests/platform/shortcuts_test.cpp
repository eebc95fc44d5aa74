// The virtual PC's shortcuts (port accesses made as their effects while
// nothing can happen between them, a retrace poll that steps from one timer
// event to the next) against the general way through the bus and the
// scheduler: random programs give the same results at the same instants.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "gfx/raster_timer.h"
#include "platform/bus.h"
#include "platform/pc.h"
#include "platform/virtual_pc.h"

namespace {

using vpc::Ticks;
using vpc::VirtualPc;

// What a run shows: every operation's result with the instant after it,
// every frame's start, its picture and its palette.
struct Trace {
  std::vector<uint64_t> values;
  void note(uint64_t v) { values.push_back(v); }
  void noteTime(Ticks t) {
    note(uint64_t(t));
    note(uint64_t(t >> 64));
  }
};

uint64_t checksum(const auto& values) {
  uint64_t h = 1469598103934665603ULL;
  for (auto v : values) h = (h ^ uint64_t(v)) * 1099511628211ULL;
  return h;
}

// Keeps some frames whole and leaves the others, as the dice say, and
// presses a key now and then.
struct Observer : vpc::FrameObserver {
  Trace& trace;
  std::mt19937 dice;
  explicit Observer(Trace& t, uint32_t seed) : trace(t), dice(seed) {}
  vpc::Capture frameBegins(VirtualPc& pc, uint64_t n) override {
    trace.note(n);
    trace.noteTime(pc.now());
    if (dice() % 5 == 0) pc.keyboardEvent(uint8_t(dice()));
    constexpr std::array<vpc::Capture, 4> kinds = {vpc::Capture::none, vpc::Capture::none, vpc::Capture::rendered,
                                                   vpc::Capture::both};
    return kinds[dice() % kinds.size()];
  }
  void frameScanned(const vpc::FrameImage& image) override {
    trace.note(image.number);
    if (image.hasRendered) trace.note(checksum(image.rgb));
    if (image.hasRaw) trace.note(checksum(image.raw) ^ checksum(image.rawPalette));
  }
};

// Timer handlers the programs install: the raster tick, one that spends a
// few port accesses and acknowledges, and one that never acknowledges.
void busyHandler() {
  const std::array<uint8_t, 6> colours = {1, 2, 3, 4, 5, 6};
  pc::writeDac(7, colours);
  if (pc::inVerticalRetrace()) pc::writeDac(9, std::span(colours).first(2));
  pc::acknowledgeInterrupt();
}
void forgetfulHandler() { pc::inVerticalRetrace(); }
constexpr std::array<pc::InterruptHandler, 3> HANDLERS = {gfx::rasterTick, busyHandler, forgetfulHandler};

// A program of `steps` random operations from `seed` (port accesses, waits,
// jumps in time, writes to the screen); the same seed gives the
// same program whatever the machine answers.
Trace run(uint32_t seed, int steps, bool shortcuts) {
  gfx::rasterTimer = {};
  Trace trace;
  vpc::MachineConfig config;
  config.shortcuts = shortcuts;
  VirtualPc pc(config);
  Observer observer(trace, seed ^ 0x9E3779B9u);
  pc.setObserver(&observer);
  VirtualPc::Scope scope(pc);
  std::mt19937 dice(seed);
  pc::setVideoMode(0x13);
  vpc::Bus bus(pc);
  for (int i = 0; i < steps; ++i) {
    switch (dice() % 14) {
      case 0:  // a loop of status reads, up to more than a frame's active lines
        for (uint32_t n = 1 + dice() % 2000; n > 0; --n) trace.note(pc::inVerticalRetrace());
        break;
      case 1:
      case 2: pc::waitVerticalRetrace(); break;
      case 3: {
        std::vector<uint8_t> values(dice() % 8);
        for (uint8_t& v : values) v = uint8_t(dice());
        pc::writeDac(uint8_t(dice()), values);
        break;
      }
      case 4: pc::acknowledgeInterrupt(); break;
      case 5: {
        constexpr std::array<uint16_t, 5> divisors = {377, 377, 60, 1000, 0};
        pc::programTimer(divisors[dice() % divisors.size()]);
        break;
      }
      case 6: dice() % 2 ? pc::disableInterrupts() : pc::enableInterrupts(); break;
      case 7: dice() % 2 ? pc::maskKeyboardIrq() : pc::unmaskKeyboardIrq(); break;
      case 8: pc::setInterruptVector(8, HANDLERS[dice() % HANDLERS.size()]); break;
      case 9: bus.advanceTo(pc.now() + Ticks(dice() % 4000) * vpc::UNITS_PER_MICROSECOND); break;
      case 10: trace.note(pc::readKeyboardPort()); break;
      case 11: pc.keyboardEvent(uint8_t(dice())); break;
      case 12: {  // the whole screen anew: a kept frame shows it from where the beam is now
        const pc::SegmentWindow screen = pc::screen();
        std::fill(screen.begin(), screen.end(), uint8_t(dice()));
        break;
      }
      default: pc::setOverscanColour(uint8_t(dice())); break;
    }
    trace.noteTime(pc.now());
  }
  trace.note(pc.interruptsDelivered(0));
  trace.note(pc.interruptsDelivered(1));
  trace.note(checksum(pc.vga().dac().entries()));
  trace.note(checksum(pc.vga().dac().rgb()));
  return trace;
}

TEST(PlatformShortcuts, RandomProgramsGiveWhatTheGeneralWayGives) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    const Trace general = run(seed, 400, false);
    const Trace shortcut = run(seed, 400, true);
    ASSERT_EQ(shortcut.values.size(), general.values.size()) << "seed " << seed;
    for (size_t i = 0; i < general.values.size(); ++i)
      ASSERT_EQ(shortcut.values[i], general.values[i]) << "seed " << seed << ", entry " << i;
  }
}

// A timer period shorter than a port access ends within the access that
// loads it, and is met there; with interrupts off, so that the timer's flood
// leaves the program its turn.
TEST(PlatformShortcuts, APeriodShorterThanTheLoadingAccessEndsWithinIt) {
  for (const uint16_t divisor : {1, 2, 377}) {
    auto course = [divisor](bool shortcuts) {
      Trace trace;
      vpc::MachineConfig config;
      config.shortcuts = shortcuts;
      VirtualPc pc(config);
      VirtualPc::Scope scope(pc);
      pc::disableInterrupts();
      for (int i = 0; i < 3; ++i) {
        pc::programTimer(divisor);
        trace.noteTime(pc.nextTimerFire());
        trace.note(pc::inVerticalRetrace());
        trace.noteTime(pc.nextTimerFire());
        trace.noteTime(pc.now());
      }
      return trace.values;
    };
    EXPECT_EQ(course(true), course(false)) << "divisor " << divisor;
  }
}

// The raster timer's own course, frame after frame, kept and not.
TEST(PlatformShortcuts, TheRasterTimerGivesWhatTheGeneralWayGives) {
  auto course = [](bool shortcuts) {
    gfx::rasterTimer = {};
    Trace trace;
    vpc::MachineConfig config;
    config.shortcuts = shortcuts;
    VirtualPc pc(config);
    Observer observer(trace, 7);
    pc.setObserver(&observer);
    VirtualPc::Scope scope(pc);
    pc::setVideoMode(0x13);
    gfx::installRasterTimer();
    pc::maskKeyboardIrq();
    for (int i = 0; i < 120; ++i) pc::waitVerticalRetrace();
    trace.note(pc.interruptsDelivered(0));
    return trace.values;
  };
  const std::vector<uint64_t> general = course(false);
  EXPECT_GT(general.size(), 240u);
  EXPECT_EQ(course(true), general);
}

}  // namespace
