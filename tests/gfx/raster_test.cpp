// The raster timer on the virtual PC: its colour writes, its lock to the
// frame, and the bands it paints as the beam scans them.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "assets/palette.h"
#include "gfx/layers.h"
#include "gfx/raster_timer.h"
#include "machine_access.h"
#include "platform/bus.h"
#include "platform/pc.h"
#include "platform/virtual_pc.h"

namespace {

using vpc::VirtualPc;

std::array<uint8_t, 3> entry(VirtualPc& pc, int index) {
  const auto& e = pc.vga().dac().entries();
  return {e[3 * index], e[3 * index + 1], e[3 * index + 2]};
}

uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(vpc::scaleDacValue(r)) << 16 | uint32_t(vpc::scaleDacValue(g)) << 8 | vpc::scaleDacValue(b);
}

// Positions (640 * line + dot) where the colour changes, in scan order.
std::vector<int> edges(const vpc::FrameImage& f) {
  std::vector<int> out;
  for (int i = 1; i < 640 * 400; ++i)
    if (f.rgb[i] != f.rgb[i - 1]) out.push_back(i);
  return out;
}

struct Observer : vpc::FrameObserver {
  bool render = false;
  std::vector<uint64_t> ticksPerFrame;
  std::vector<vpc::FrameImage> frames;
  uint64_t last = 0;
  vpc::Capture frameBegins(VirtualPc& pc, uint64_t) override {
    ticksPerFrame.push_back(pc.interruptsDelivered(0) - last);
    last = pc.interruptsDelivered(0);
    return render ? vpc::Capture::rendered : vpc::Capture::none;
  }
  void frameScanned(const vpc::FrameImage& f) override { frames.push_back(f); }
};

// Mode 0x13 with the scene's palette, air in the top half and water below.
struct GfxRasterTimer : ::testing::Test {
  VirtualPc pc;
  VirtualPc::Scope scope{pc};
  Observer observer;
  void SetUp() override {
    gfx::rasterTimer = {};
    pc.setObserver(&observer);
    pc::setVideoMode(0x13);
    auto& vram = vpc::TestAccess::vga(pc).graphicsMemory;
    std::fill(vram.begin() + 32000, vram.begin() + 64000, gfx::WATER_BIT);
    pc::writeDac(0, assets::PALETTE);
  }
  // Runs until the next timer interrupt has been handled.
  void nextTick() {
    vpc::Bus bus(pc);
    const uint64_t before = pc.interruptsDelivered(0);
    while (pc.interruptsDelivered(0) == before) {
      bus.advanceTo(pc.nextTimerFire());
      bus.in(0x80);
    }
  }
};

TEST_F(GfxRasterTimer, FirstTicksWriteTheRestartAndTheCycleStart) {
  gfx::installRasterTimer();
  EXPECT_EQ(pc.vector(8), &gfx::rasterTick);
  EXPECT_EQ(pc.pit().divisor(), 377u);
  nextTick();
  EXPECT_EQ(entry(pc, 0x00), (std::array<uint8_t, 3>{0, 1, 0}));
  EXPECT_EQ(entry(pc, 0x80), (std::array<uint8_t, 3>{0, 0, 1}));
  EXPECT_EQ(gfx::rasterTimer.skyLevel, gfx::SKY_RESTART_LEVEL);
  EXPECT_EQ(gfx::rasterTimer.waterLevel, gfx::WATER_RESTART_LEVEL);
  nextTick();
  EXPECT_EQ(entry(pc, 0x00), (std::array<uint8_t, 3>{7, 14, 0}));
  EXPECT_EQ(entry(pc, 0x80), (std::array<uint8_t, 3>{0, 0, 45}));
  for (int k = 3; k <= 46; ++k) nextTick();  // the 45th tick of the cycle
  EXPECT_EQ(entry(pc, 0x00), (std::array<uint8_t, 3>{29, 58, 0}));
  EXPECT_EQ(entry(pc, 0x80), (std::array<uint8_t, 3>{0, 0, 1}));
  EXPECT_EQ(gfx::rasterTimer.waterLevel, gfx::WATER_RESTART_LEVEL);
}

TEST_F(GfxRasterTimer, LocksToFortyFiveTicksAFrameWithinSixFrames) {
  pc::waitVerticalRetrace();
  observer.ticksPerFrame.clear();
  gfx::installRasterTimer();  // waits for the next retrace: frame 1 after installation begins there
  for (int i = 0; i < 40; ++i) pc::waitVerticalRetrace();
  const auto& t = observer.ticksPerFrame;  // entry k: ticks in the frame before frame start k
  ASSERT_GE(t.size(), 40u);
  for (size_t k = 2; k <= 7; ++k) EXPECT_TRUE(t[k] == 45 || t[k] == 46) << "frame " << k - 1;
  for (size_t k = 8; k < t.size(); ++k) EXPECT_EQ(t[k], 45u) << "frame " << k - 1;
}

TEST_F(GfxRasterTimer, BandsStandStillAndShowTheThirdAndFortyThirdTicks) {
  pc::waitVerticalRetrace();
  gfx::installRasterTimer();
  for (int i = 0; i < 6; ++i) pc::waitVerticalRetrace();
  observer.render = true;
  for (int i = 0; i < 4; ++i) pc::waitVerticalRetrace();
  ASSERT_GE(observer.frames.size(), 3u);
  const vpc::FrameImage& a = observer.frames[1];
  const vpc::FrameImage& b = observer.frames[2];
  // Every band edge on the same scan line; along it, it may move only by the
  // handler's polling step (one port read) at the retrace's end.
  const auto ea = edges(a), eb = edges(b);
  ASSERT_EQ(ea.size(), eb.size());
  for (size_t i = 0; i < ea.size(); ++i) {
    EXPECT_EQ(ea[i] / 640, eb[i] / 640) << "edge " << i;
    EXPECT_LE(std::abs(ea[i] % 640 - eb[i] % 640), int(vpc::PORT_ACCESS_TIME / vpc::UNITS_PER_DOT_MODE13) + 1);
  }
  EXPECT_EQ(a.rgb[0], rgb(8, 16, 0));               // top row: the third tick's air
  EXPECT_EQ(a.rgb[399 * 640 + 639], rgb(0, 0, 3));  // bottom row: the 43rd tick's water
  // Band edges fall where the tick writes: inside a scan line, not only at its start.
  int midLineEdges = 0;
  for (int y = 0; y < 400; ++y) {
    const uint32_t* line = a.rgb.data() + y * 640;
    for (int x = 1; x < 640; ++x) midLineEdges += line[x] != line[x - 1];
  }
  EXPECT_GE(midLineEdges, 20);
  // Once locked, ticks fall every 9.94 lines: about 40 edges in 400 lines, none missing.
  int edges = 0;
  for (int y = 1; y < 400; ++y) edges += a.rgb[y * 640 + 639] != a.rgb[(y - 1) * 640 + 639];
  EXPECT_GE(edges, 39);
  EXPECT_LE(edges, 41);
}

TEST_F(GfxRasterTimer, RemovalRestoresTheVectorAndTheStandardRate) {
  const pc::InterruptHandler system = pc.vector(8);
  gfx::installRasterTimer();
  for (int i = 0; i < 3; ++i) pc::waitVerticalRetrace();
  const auto air = entry(pc, 0), water = entry(pc, 0x80);
  gfx::removeRasterTimer();
  EXPECT_EQ(pc.vector(8), system);
  EXPECT_EQ(pc.pit().divisor(), 0x10000u);
  for (int i = 0; i < 30; ++i) pc::waitVerticalRetrace();
  EXPECT_EQ(entry(pc, 0), air);  // the last colours stay
  EXPECT_EQ(entry(pc, 0x80), water);
}

}  // namespace
