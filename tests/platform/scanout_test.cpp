// The incremental scan-out draws only what differs from the last frame; it
// must give exactly the pictures of a scan that draws everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "app/intro.h"
#include "platform/pc.h"
#include "platform/virtual_pc.h"

namespace {

struct Keep : vpc::FrameObserver {
  uint64_t last;
  bool everyOther;
  std::map<uint64_t, vpc::FrameImage> frames;
  std::map<uint64_t, vpc::FrameImage> previous;  // the frame before each kept one, when rendered
  vpc::FrameImage before;
  Keep(uint64_t lastFrame, bool alternate) : last(lastFrame), everyOther(alternate) {}
  vpc::Capture frameBegins(vpc::VirtualPc& pc, uint64_t n) override {
    if (n > last) throw vpc::RunStopped{0};
    if (n == 900) pc.keyboardEvent(0x01);  // Esc: the closing page and the credits follow
    return everyOther && n % 2 == 1 ? vpc::Capture::none : vpc::Capture::rendered;
  }
  void frameScanned(const vpc::FrameImage& f) override {
    if (f.number % 2 == 0) frames[f.number] = f;
    if (!everyOther && f.changesKnown && f.number % 2 == 0) previous[f.number] = before;
    before = f;
  }
};

// Runs `program` twice, rendering every frame and every other frame; the
// even frames of the second run are whole scans to compare with.
void scanBothWays(void (*program)(), Keep& incremental, Keep& full) {
  for (Keep* k : {&incremental, &full}) {
    vpc::VirtualPc pc;  // the credits go to the text screen
    pc.setObserver(k);
    pc.run(program);
  }
  ASSERT_EQ(incremental.frames.size(), full.frames.size());
  for (const auto& [n, f] : full.frames) {
    EXPECT_FALSE(f.changesKnown) << n;
    ASSERT_EQ(incremental.frames.at(n).rgb, f.rgb) << "frame " << n;
  }
}

TEST(PlatformScanOut, IncrementalFramesEqualFullScansAndReportWhatChanged) {
  // Opening page, its fade, the scene's start, the aquarium, with Esc the
  // closing page and the credits: every kind of frame.
  const uint64_t last = 1440;
  Keep incremental(last, false), full(last, true);
  scanBothWays(app::startProgram, incremental, full);
  int known = 0;
  for (const auto& [n, f] : full.frames) {
    EXPECT_FALSE(f.changesKnown) << n;
    const vpc::FrameImage& g = incremental.frames.at(n);
    ASSERT_EQ(g.rgb, f.rgb) << "frame " << n;
    if (!g.changesKnown) continue;
    ++known;
    // Outside the reported blocks nothing differs from the frame before.
    const vpc::FrameImage& p = incremental.previous.at(n);
    const int blockWidth = g.width / vpc::CHANGE_BLOCKS;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) {
        if (g.changedBlocks[y] >> (x / blockWidth) & 1) continue;
        ASSERT_EQ(g.rgb[size_t(y) * g.width + x], p.rgb[size_t(y) * g.width + x]) << n << ":" << x << "," << y;
      }
  }
  EXPECT_GT(known, 600);
  EXPECT_EQ(incremental.frames.rbegin()->second.mode, 0x03) << "the run should reach the credits";
}

// Memory rewritten around the beam while it is on the screen, one
// microsecond (25.175 dots) apart: between a row's two lines, between a
// pixel's two dots, with colour changes among them; and whole rows rewritten
// by a timer handler at the beam. Frames 4m and 4m+1 change, 4m+2 and 4m+3 hold
// still, so whole scans are compared both after changing and after still
// frames.
bool rewriting = false;
int timerTicks = 0;
int beamRow = 0;

// A timer handler that rewrites the rows at the beam after its last pc::
// operation, one that brings the beam up to date.
void rewriteRowsFromTheTimer() {
  const pc::SegmentWindow screen = pc::screen();
  pc::acknowledgeInterrupt();
  const uint8_t colour[3] = {1, 2, 3};
  pc::writeDac(255, colour);
  if (!rewriting) return;
  ++timerTicks;
  for (int k = std::max(beamRow - 1, 0); k <= std::min(beamRow + 1, 199); ++k)
    std::fill_n(screen.begin() + k * 320 + timerTicks % 160, 160, uint8_t(timerTicks));
}

void rewriteUnderTheBeam() {
  rewriting = false;
  timerTicks = 0;
  pc::setVideoMode(0x13);
  pc::setInterruptVector(8, rewriteRowsFromTheTimer);
  pc::programTimer(597);  // 2 kHz
  const pc::SegmentWindow screen = pc::screen();
  constexpr int LINE_NS = 800 * 40'000 / 1'007, FIRST_ACTIVE_LINE = 37;
  for (int f = 0;; ++f) {
    rewriting = false;
    pc::waitVerticalRetrace();
    if (f % 4 >= 2) continue;
    rewriting = true;
    for (int us = 0; us < 13'600; ++us) {
      pc::inVerticalRetrace();  // one microsecond
      const int row = (int64_t(us) * 1000 / LINE_NS - FIRST_ACTIVE_LINE) / 2;
      beamRow = row;
      for (int k = std::max(row - 1, 0); k <= std::min(row + 1, 199); ++k)
        std::fill_n(screen.begin() + k * 320 + (us * 7 + f) % 200, 1 + (k + us) % 120, uint8_t(k + us + f));
      if (us % 997 == 0) {
        const uint8_t colour[3] = {uint8_t(us % 64), uint8_t(us / 997), 63};  // the same each frame
        pc::writeDac(uint8_t(us % 256), colour);
      }
    }
  }
}

TEST(PlatformScanOut, MemoryChangingUnderTheBeamIsScannedExactly) {
  Keep incremental(40, false), full(40, true);
  scanBothWays(rewriteUnderTheBeam, incremental, full);
  EXPECT_EQ(full.frames.size(), 21u);
}

}  // namespace
