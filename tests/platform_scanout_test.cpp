// The incremental scan-out draws only what differs from the last frame; it
// must give exactly the pictures of a scan that draws everything.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/intro.h"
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

TEST(PlatformScanOut, IncrementalFramesEqualFullScansAndReportWhatChanged) {
  // Opening page, its fade, the scene's start, the aquarium, with Esc the
  // closing page and the credits: every kind of frame.
  const uint64_t last = 1440;
  Keep incremental(last, false), full(last, true);
  for (Keep* k : {&incremental, &full}) {
    vpc::VirtualPc pc;  // the credits go to the text screen
    pc.setObserver(k);
    pc.run(app::startProgram);
  }
  ASSERT_EQ(incremental.frames.size(), full.frames.size());
  int known = 0;
  for (const auto& [n, f] : full.frames) {
    EXPECT_FALSE(f.changesKnown) << n;
    const vpc::FrameImage& g = incremental.frames.at(n);
    ASSERT_EQ(g.rgb, f.rgb) << "frame " << n;
    if (!g.changesKnown) continue;
    ++known;
    // Outside the reported blocks nothing differs from the frame before.
    const vpc::FrameImage& p = incremental.previous.at(n);
    const int blockWidth = g.width / vpc::FrameImage::CHANGE_BLOCKS;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) {
        if (g.changedBlocks[y] >> (x / blockWidth) & 1) continue;
        ASSERT_EQ(g.rgb[size_t(y) * g.width + x], p.rgb[size_t(y) * g.width + x]) << n << ":" << x << "," << y;
      }
  }
  EXPECT_GT(known, 600);
  EXPECT_EQ(incremental.frames.rbegin()->second.mode, 0x03) << "the run should reach the credits";
}

}  // namespace
