// The virtual PC's devices seen through the platform operations.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "machine_access.h"
#include "platform/bus.h"
#include "platform/pc.h"
#include "platform/virtual_pc.h"

namespace {

using vpc::Ticks;
using vpc::VirtualPc;

constexpr uint64_t FRAME_UNITS = vpc::MODE13_TIMING.unitsPerFrame();

// A machine in mode 0x13, bound for direct calls.
struct PlatformMode13 : ::testing::Test {
  VirtualPc pc;
  VirtualPc::Scope scope{pc};
  void SetUp() override { pc::setVideoMode(0x13); }
};

// Counts timer interrupts per display frame.
struct InterruptCounter : vpc::FrameObserver {
  std::vector<uint64_t> perFrame;
  uint64_t last = 0;
  vpc::Capture frameBegins(VirtualPc& pc, uint64_t) override {
    const uint64_t now = pc.interruptsDelivered(0);
    perFrame.push_back(now - last);
    last = now;
    return vpc::Capture::none;
  }
  void frameScanned(const vpc::FrameImage&) override {}
};

// Keeps the rendered picture of every frame.
struct Recorder : vpc::FrameObserver {
  std::vector<vpc::FrameImage> frames;
  vpc::Capture frameBegins(VirtualPc&, uint64_t) override { return vpc::Capture::both; }
  void frameScanned(const vpc::FrameImage& image) override { frames.push_back(image); }
};

TEST_F(PlatformMode13, DacIndexAdvancesAfterEveryThirdValue) {
  const std::array<uint8_t, 7> values = {1, 2, 3, 4, 5, 6, 7};
  pc::writeDac(254, values);
  const auto& e = pc.vga().dac().entries();
  EXPECT_EQ((std::array<uint8_t, 3>{e[3 * 254], e[3 * 254 + 1], e[3 * 254 + 2]}), (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ((std::array<uint8_t, 3>{e[3 * 255], e[3 * 255 + 1], e[3 * 255 + 2]}), (std::array<uint8_t, 3>{4, 5, 6}));
  // The seventh value waits in the latch for two more; entry 0 is unchanged.
  EXPECT_EQ(e[0], 0);
  // Values are six bits wide.
  const std::array<uint8_t, 3> wide = {0xFF, 0x40, 0x3F};
  pc::writeDac(9, wide);
  const auto& after = pc.vga().dac().entries();
  EXPECT_EQ(after[27], 0x3F);
  EXPECT_EQ(after[28], 0x00);
  EXPECT_EQ(after[29], 0x3F);
}

// A block of values does what the same values do one by one: from any
// point of an entry, with a partial entry left over, across index 255, and
// for what follows the block.
TEST(PlatformDac, ABlockOfValuesActsAsTheValuesOneByOne) {
  for (size_t before : {0, 1, 2, 4}) {
    for (size_t count : {0, 1, 2, 3, 5, 6, 7, 9}) {
      vpc::Dac single, block;
      single.setWriteIndex(253);
      block.setWriteIndex(253);
      std::vector<uint8_t> values;
      for (size_t k = 0; k < before + count + 3; ++k) values.push_back(uint8_t(41 * k + 7));  // over 63 too
      for (size_t k = 0; k < before; ++k) {
        single.writeData(values[k]);
        block.writeData(values[k]);
      }
      bool changed = false;
      for (size_t k = before; k < before + count; ++k) changed |= single.writeData(values[k]) >= 0;
      EXPECT_EQ(block.writeValues(std::span(values).subspan(before, count)), changed) << before << " then " << count;
      for (size_t k = before + count; k < values.size(); ++k)
        EXPECT_EQ(block.writeData(values[k]), single.writeData(values[k]));
      EXPECT_EQ(block.entries(), single.entries()) << before << " then " << count;
      EXPECT_EQ(block.rgb(), single.rgb()) << before << " then " << count;
    }
  }
}

// Any byte written keeps its low six bits, and shows them as eight with the
// top two repeated below (0 is 0x00, 32 is 0x82, 63 is 0xFF), in its own
// component: entries 1 to 3 written one at a time, 5 to 7 at once.
TEST(PlatformDac, EveryByteShowsItsSixBitsScaledInItsOwnComponent) {
  for (unsigned v = 0; v < 256; ++v) {
    const uint8_t six = uint8_t(v & 0x3F);
    const uint32_t eight = six * 4u + six / 16u;
    const uint8_t b = uint8_t(v);
    const std::array<uint8_t, 9> values = {b, 0, 0, 0, b, 0, 0, 0, b};
    vpc::Dac dac;
    for (size_t k = 0; k < 3; ++k) dac.writeBlock(uint8_t(1 + k), std::span(values).subspan(3 * k, 3));
    dac.writeBlock(5, values);
    for (const size_t first : {1, 5}) {
      for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(dac.rgb()[first + k], eight << (16 - 8 * k)) << "byte " << v << " entry " << first + k;
        for (size_t c = 0; c < 3; ++c) EXPECT_EQ(dac.entries()[3 * (first + k) + c], c == k ? six : 0) << v;
      }
    }
  }
}

// The line a controller delivers, as its priorities say: the lowest unmasked
// request, unless it or a lower line is in service.
std::optional<int> deliverable(unsigned requests, unsigned inService, unsigned mask) {
  for (int irq = 0; irq < 8; ++irq) {
    const unsigned bit = 1u << irq;
    if (inService & bit) return std::nullopt;  // this priority or a higher one is in service
    if ((requests & bit) && !(mask & bit)) return irq;
  }
  return std::nullopt;
}

// Every pattern of requests, lines in service and masks, and what the
// end-of-interrupt, which ends the lowest line in service, leaves; with
// the timer requested, whether its is the one delivered.
TEST(PlatformPic, PriorityAndEndOfInterruptForEveryPattern) {
  for (unsigned mask : {0x00u, 0xB8u, 0xFCu, 0x01u}) {
    for (unsigned requests = 0; requests < 256; ++requests) {
      for (unsigned inService = 0; inService < 256; ++inService) {
        vpc::Pic pic;
        pic.setMask(uint8_t(mask));
        for (int irq = 0; irq < 8; ++irq)
          if (inService & (1u << irq)) {
            pic.raise(irq);
            pic.accept(irq);
          }
        for (int irq = 0; irq < 8; ++irq)
          if (requests & (1u << irq)) pic.raise(irq);
        ASSERT_EQ(pic.pending(), deliverable(requests, inService, mask))
            << requests << " in service " << inService << " mask " << mask;
        if (requests & 1) {
          ASSERT_EQ(pic.takesTimerRequest(), deliverable(requests, inService, mask) == 0)
              << requests << " in service " << inService << " mask " << mask;
        }
        unsigned lowest = 1;
        while (lowest < 0x100 && !(inService & lowest)) lowest <<= 1;
        pic.endOfInterrupt();
        ASSERT_EQ(pic.pending(), deliverable(requests, inService & ~lowest, mask))
            << requests << " after ending " << inService << " mask " << mask;
      }
    }
  }
}

// A status read shows the retrace at the instant it starts, takes one
// microsecond, and like an end-of-interrupt passes no timer event without
// processing it and takes a waiting interrupt first.
TEST_F(PlatformMode13, StatusReadsAndEndsOfInterruptMeetEveryEventOnTheirWay) {
  pc::disableInterrupts();
  pc::waitVerticalRetrace();
  for (int i = 0; i < 80; ++i) {
    const bool inRetrace = pc.now() < pc.vga().retraceEnd();
    ASSERT_EQ(pc::inVerticalRetrace(), inRetrace) << "read " << i;
  }
  pc::programTimer(2);  // a period of 1.68 us: nearly every access passes one
  const Ticks start = pc.now();
  for (int i = 0; i < 10; ++i) {
    pc::inVerticalRetrace();
    pc::acknowledgeInterrupt();
    ASSERT_GT(pc.nextTimerFire(), pc.now()) << "access " << i;
  }
  EXPECT_EQ(pc.now(), start + 20 * vpc::PORT_ACCESS_TIME);

  static int calls;
  calls = 0;
  pc::setInterruptVector(8, [] { ++calls; });  // never acknowledges: one call
  pc::enableInterrupts();
  pc::inVerticalRetrace();
  EXPECT_EQ(calls, 1);
  pc::setInterruptVector(8, [] {
    ++calls;
    pc::acknowledgeInterrupt();
    pc::setInterruptVector(8, pc::acknowledgeInterrupt);  // later calls are not counted
  });
  pc::acknowledgeInterrupt();  // ends the call in service; the waiting request comes before the next access
  EXPECT_EQ(calls, 1);
  pc::inVerticalRetrace();
  EXPECT_EQ(calls, 2);
}

TEST_F(PlatformMode13, RetraceStartsAreExactlyOneFrameApart) {
  pc::waitVerticalRetrace();
  const Ticks first = pc.now();
  EXPECT_TRUE(pc::inVerticalRetrace());
  for (int i = 1; i <= 5; ++i) {
    pc::waitVerticalRetrace();
    EXPECT_EQ(uint64_t(pc.now() - first), uint64_t(i) * 449 * 800 * vpc::UNITS_PER_DOT_MODE13);
  }
  // The retrace is two scan lines long.
  const Ticks start = pc.vga().frameStart();
  EXPECT_EQ(uint64_t(pc.vga().retraceEnd() - start), 2 * 800 * vpc::UNITS_PER_DOT_MODE13);
  EXPECT_EQ(FRAME_UNITS, 359200 * vpc::UNITS_PER_DOT_MODE13);
}

// Three seconds are more units than 64 bits hold: every frame start and
// timer edge on the way stays on its exact instant, in one jump or in steps.
TEST_F(PlatformMode13, ALongJumpKeepsTheFramesAndTheTimerExact) {
  for (const int steps : {1, 7}) {
    const Ticks start = pc.now();
    const Ticks frameStart = pc.vga().frameStart();
    const uint64_t frame = pc.vga().frameNumber();
    const Ticks fire = pc.nextTimerFire();
    const Ticks period = Ticks(0x10000) * vpc::UNITS_PER_PIT_CLOCK;
    const Ticks target = start + Ticks(3) * vpc::UNITS_PER_SECOND + 12345;
    for (int i = 1; i <= steps; ++i) vpc::Bus(pc).advanceTo(start + (target - start) * Ticks(i) / Ticks(steps));
    ASSERT_TRUE(pc.now() == target) << steps << " steps";
    const uint64_t frames = uint64_t((target - frameStart) / FRAME_UNITS);
    EXPECT_EQ(pc.vga().frameNumber() - frame, frames) << steps << " steps";
    EXPECT_TRUE(pc.vga().frameStart() == frameStart + Ticks(frames) * FRAME_UNITS) << steps << " steps";
    EXPECT_TRUE(pc.nextTimerFire() == fire + ((target - fire) / period + 1) * period) << steps << " steps";
  }
}

TEST_F(PlatformMode13, DacWriteInTheMiddleOfALineTakesEffectFromThatDot) {
  Recorder rec;
  pc.setObserver(&rec);
  pc::waitVerticalRetrace();
  const std::array<uint8_t, 3> red = {63, 0, 0}, blue = {0, 0, 63};
  pc::writeDac(0, red);
  // Put the beam into active line 100 (picture row 50), dot 333, then change colour 0.
  const Ticks lineStart = pc.vga().frameStart() + Ticks(vpc::MODE13_TIMING.unitsPerLine()) * (37 + 100);
  vpc::Bus(pc).advanceTo(lineStart + Ticks(vpc::UNITS_PER_DOT_MODE13) * 333);
  // writeDac: index, red, green at 1 us each; blue lands 3 us later, when the entry changes.
  pc::writeDac(0, blue);
  const uint64_t changeDot =
      333 + (3 * vpc::PORT_ACCESS_TIME + vpc::UNITS_PER_DOT_MODE13 - 1) / vpc::UNITS_PER_DOT_MODE13;
  pc::waitVerticalRetrace();
  ASSERT_FALSE(rec.frames.empty());
  const vpc::FrameImage& f = rec.frames.back();
  const uint32_t* line = f.rgb.data() + 100 * 640;
  EXPECT_EQ(line[changeDot - 1], 0xFF0000u);
  EXPECT_EQ(line[changeDot], 0x0000FFu);
  EXPECT_EQ(f.rgb[99 * 640 + 639], 0xFF0000u);  // the line above: all before
  EXPECT_EQ(f.rgb[101 * 640], 0x0000FFu);       // the line below: all after
  // The raw picture holds the indices; its palette is the DAC at the frame's start.
  EXPECT_EQ(f.raw[50 * 320 + 10], 0);
  EXPECT_EQ(f.rawPalette[0], 0);  // red came after the frame had begun
}

TEST_F(PlatformMode13, NoTimerInterruptWithoutEndOfInterruptOrWithInterruptsDisabled) {
  static int calls;
  calls = 0;
  pc::setInterruptVector(8, [] { ++calls; });  // never acknowledges
  pc::programTimer(377);
  for (int i = 0; i < 3; ++i) pc::waitVerticalRetrace();
  EXPECT_EQ(calls, 1);

  pc::acknowledgeInterrupt();  // the one in service ends; the pending one comes at once
  pc::waitVerticalRetrace();
  EXPECT_EQ(calls, 2);

  pc::setInterruptVector(8, [] {
    ++calls;
    pc::acknowledgeInterrupt();
  });
  pc::acknowledgeInterrupt();
  pc::disableInterrupts();
  const int before = calls;
  for (int i = 0; i < 3; ++i) pc::waitVerticalRetrace();
  EXPECT_EQ(calls, before);
  pc::enableInterrupts();
  pc::waitVerticalRetrace();
  EXPECT_GT(calls, before + 40);
}

TEST_F(PlatformMode13, DivisorZeroGivesTheStandardEighteenTicksASecond) {
  pc::programTimer(0);
  const uint32_t before = pc.biosTickCount();
  for (int i = 0; i < 701; ++i) pc::waitVerticalRetrace();  // ten seconds
  EXPECT_EQ(pc.biosTickCount() - before, 182u);
}

TEST_F(PlatformMode13, FreeRunningDivisor377GivesFortyFiveOrSixPerFrame) {
  static uint64_t ticks;
  pc::setInterruptVector(8, [] { pc::acknowledgeInterrupt(); });
  InterruptCounter counter;
  pc.setObserver(&counter);
  pc::waitVerticalRetrace();
  pc::programTimer(377);
  for (int i = 0; i < 60; ++i) pc::waitVerticalRetrace();
  ticks = 0;
  for (size_t i = 2; i < counter.perFrame.size(); ++i) {
    EXPECT_TRUE(counter.perFrame[i] == 45 || counter.perFrame[i] == 46) << "frame " << i;
    ticks += counter.perFrame[i];
  }
  // 45.16 periods a frame on average.
  const double average = double(ticks) / double(counter.perFrame.size() - 2);
  EXPECT_NEAR(average, 45.16, 0.05);
}

TEST(PlatformKeyboard, ScanCodesReachPort60AndTheMaskHoldsThemBack) {
  VirtualPc pc;
  VirtualPc::Scope scope(pc);
  pc.keyboardEvent(0x01);
  EXPECT_EQ(pc::readKeyboardPort(), 0x01);
  EXPECT_EQ(pc.interruptsDelivered(1), 1u);  // the system's handler consumed it

  pc::maskKeyboardIrq();
  EXPECT_EQ(vpc::Bus(pc).in(0x21) & 0x02, 0x02);
  pc.keyboardEvent(0x81);
  EXPECT_EQ(pc::readKeyboardPort(), 0x81);
  EXPECT_EQ(pc.interruptsDelivered(1), 1u);
  pc::unmaskKeyboardIrq();
  pc::readKeyboardPort();  // the held-back request is delivered now
  EXPECT_EQ(pc.interruptsDelivered(1), 2u);
  EXPECT_EQ(vpc::Bus(pc).in(0x21) & 0x02, 0);
}

TEST(PlatformDos, PrintGoesToARedirectedStdoutAndNotToTheScreen) {
  std::string out;
  vpc::MachineConfig config;
  config.redirectedStdout = [&out](std::span<const uint8_t> bytes) { out.append(bytes.begin(), bytes.end()); };
  VirtualPc pc(config);
  VirtualPc::Scope scope(pc);
  const std::string text = "AB\n\rC$D";
  pc::printDollarString(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  EXPECT_EQ(out, "AB\n\rC");
  EXPECT_EQ(pc.vga().textMemory()[0], ' ');
}

TEST(PlatformDos, PrintToTheConsoleUsesTheTeletype) {
  VirtualPc pc;
  VirtualPc::Scope scope(pc);
  const std::string text = "HI\n\rYO\n\r$";
  pc::printDollarString(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  const auto& t = pc.vga().textMemory();
  EXPECT_EQ(t[0], 'H');
  EXPECT_EQ(t[2], 'I');
  EXPECT_EQ(t[160], 'Y');
  EXPECT_EQ(t[162], 'O');
  EXPECT_EQ(pc.vga().crtc(vpc::CRTC_CURSOR_LOW), 160);  // row 2, column 0
}

TEST(PlatformDos, MemoryResizeThenAllocate) {
  VirtualPc pc;
  VirtualPc::Scope scope(pc);
  EXPECT_TRUE(pc.conventionalMemory().size() >= 0xA0000u);
  EXPECT_TRUE(pc::allocateMemory(0x0FFF).empty());  // the program still owns everything
  ASSERT_TRUE(pc::resizeProgramMemory(0x0FA0));
  const std::span<uint8_t> block = pc::allocateMemory(0x0FFF);
  ASSERT_EQ(block.size(), 0x10000u);
  EXPECT_GE(block.data(), pc.conventionalMemory().data() + (0x0800 + 0x0FA0) * 16);
  EXPECT_LE(block.data() + block.size(), pc.conventionalMemory().data() + pc.conventionalMemory().size());
}

TEST(PlatformVga, ModeSetClearsMemoryAndSwitchesAtARetrace) {
  VirtualPc pc;
  VirtualPc::Scope scope(pc);
  EXPECT_EQ(pc.vga().mode(), 0x03) << "the machine starts in text mode, as DOS leaves it";
  vpc::TestAccess::vga(pc).graphicsMemory[123] = 7;
  pc::setVideoMode(0x13);
  EXPECT_EQ(pc.vga().mode(), 0x13);
  EXPECT_EQ(pc.vga().graphicsMemory[123], 0);
  EXPECT_TRUE(pc.now() == pc.vga().frameStart());  // it returns as the new mode's first frame begins
  EXPECT_EQ(pc.vga().frameNumber(), 1u);
  vpc::TestAccess::vga(pc).changeText(pc.now())[0] = 'X';
  pc::setVideoMode(0x03);
  EXPECT_EQ(pc.vga().textMemory()[0], ' ');
  EXPECT_EQ(pc::readMaxScanLine(), 0x4F);
}

TEST(PlatformVga, OverscanWriteKeepsTheDisplayOnAndRestoresTheFlag) {
  VirtualPc pc;
  VirtualPc::Scope scope(pc);
  pc::setVideoMode(0x13);
  vpc::Bus(pc).out(0x3C0, 0x05);  // leave the flip-flop in the data state
  pc::setOverscanColour(255);
  EXPECT_EQ(pc.vga().attribute(vpc::ATTR_OVERSCAN), 255);
  EXPECT_TRUE(pc.interruptsEnabled());
}

}  // namespace
