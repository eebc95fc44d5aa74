// The program's course: the display check, the frame loop's end, the banner.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/intro.h"
#include "assets/art_sheet.h"
#include "assets/messages.h"
#include "gfx/layers.h"
#include "platform/virtual_pc.h"
#include "scene/water.h"

namespace {

using vpc::VirtualPc;

// Presses keys at given frames and stops the run at a given frame.
struct Script : vpc::FrameObserver {
  std::map<uint64_t, uint8_t> keys;
  uint64_t stopAt = UINT64_MAX;
  std::function<void(VirtualPc&, uint64_t)> onFrame;
  vpc::Capture capture = vpc::Capture::none;
  vpc::Capture frameBegins(VirtualPc& pc, uint64_t n) override {
    if (onFrame) onFrame(pc, n);
    if (n >= stopAt) throw vpc::RunStopped{99};
    if (auto k = keys.find(n); k != keys.end()) pc.keyboardEvent(k->second);
    return capture;
  }
  void frameScanned(const vpc::FrameImage&) override {}
};

struct RunResult {
  int code;
  std::string out;
  uint8_t mode;
  bool allocated;
};

RunResult runWith(uint8_t displayCode, Script& script) {
  std::string out;
  vpc::MachineConfig config;
  config.displayCode = displayCode;
  config.redirectedStdout = [&out](std::span<const uint8_t> b) { out.append(b.begin(), b.end()); };
  VirtualPc pc(config);
  pc.setObserver(&script);
  const int code = pc.run(app::startProgram);
  return {code, out, pc.vga().mode(), gfx::backBuffer.base != nullptr};
}

TEST(AppCourse, OnlyVgaAndMcgaDisplayCodesAreAccepted) {
  const std::string message(assets::VGA_REQUIRED_MESSAGE.begin(), assets::VGA_REQUIRED_MESSAGE.end() - 1);
  for (int code : {0, 1, 2, 6, 13, 0xFF}) {
    Script s;
    s.stopAt = 50;
    const RunResult r = runWith(uint8_t(code), s);
    EXPECT_EQ(r.code, 1) << "code " << code;
    EXPECT_EQ(r.out, message) << "code " << code;
    EXPECT_EQ(r.mode, 0x03) << "the video mode stays untouched";
    EXPECT_FALSE(r.allocated);
  }
  for (int code = 7; code <= 12; ++code) {
    Script s;
    s.stopAt = 50;
    const RunResult r = runWith(uint8_t(code), s);
    EXPECT_EQ(r.code, 99) << "code " << code << " should have been accepted";
    EXPECT_EQ(r.mode, 0x13);
    EXPECT_EQ(r.out, "");
  }
}

TEST(AppCourse, EscHeldWhenTheLoopStartsEndsAfterOneCompleteFrame) {
  Script s;
  s.keys[3] = 0x01;  // pressed during the opening page and never released
  const RunResult r = runWith(8, s);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(scene::waterSurface.stepIndex, 1) << "frames run by the loop";
}

TEST(AppCourse, OtherKeysAndTheEscReleaseDoNotEndTheLoop) {
  Script s;
  uint64_t loopStart = 0;
  s.onFrame = [&](VirtualPc&, uint64_t n) {
    if (loopStart == 0 && scene::waterSurface.stepIndex > 0) loopStart = n;
    if (loopStart != 0 && n == loopStart + 5) {
      s.keys[n + 1] = 0x81;  // Esc's release code alone
      s.keys[n + 3] = 0x1E;  // "A"
      s.keys[n + 6] = 0x9E;
      s.keys[n + 9] = 0x39;  // space
      s.stopAt = n + 20;
    }
  };
  const RunResult r = runWith(8, s);
  EXPECT_EQ(r.code, 99) << "the loop must still be running";
  EXPECT_GE(scene::waterSurface.stepIndex, 20);
}

TEST(AppCourse, BannerIsCopiedAsOneBlockFromRowSevenColumnThirteen) {
  Script s;
  bool checked = false;
  s.onFrame = [&](VirtualPc& pc, uint64_t) {
    if (checked || scene::waterSurface.stepIndex != 1) return;
    checked = true;
    const auto& vram = pc.vga().graphicsMemory;
    for (int i = 0; i < assets::BANNER_BYTES; ++i)
      ASSERT_EQ(vram[2253 + i], assets::ART_SHEET[assets::BANNER_SHEET_OFFSET + i]) << i;
    // Each banner row's columns 307..319 land at columns 0..12 of the next screen row.
    for (int r = 0; r < assets::BANNER_ROWS; ++r)
      for (int c = 0; c < 13; ++c)
        EXPECT_EQ(vram[320 * (8 + r) + c], assets::ART_SHEET[assets::BANNER_SHEET_OFFSET + 320 * r + 307 + c]);
    EXPECT_EQ(vram[2252], 0);
    EXPECT_EQ(vram[10893], 0);
  };
  s.stopAt = 2000;
  runWith(8, s);
  EXPECT_TRUE(checked);
}

// Port accesses that meet nothing are made in one step when nobody needs
// the beam: a run whose frames are kept (each access through the bus) and
// one whose frames are not take the same course, to the virtual instant,
// through the opening page, the aquarium and the closing page.
TEST(AppCourse, KeepingTheFramesChangesNoVirtualInstant) {
  struct Moment {
    vpc::Ticks now;
    uint64_t ticks;
    std::array<uint8_t, 6> background;  // DAC entries 0 and 0x80
    bool operator==(const Moment&) const = default;
  };
  std::vector<Moment> runs[2];
  for (int kept = 0; kept < 2; ++kept) {
    Script s;
    s.capture = kept ? vpc::Capture::both : vpc::Capture::none;
    s.keys[700] = 0x01;
    s.stopAt = 900;
    s.onFrame = [&](VirtualPc& pc, uint64_t) {
      const auto& e = pc.vga().dac().entries();
      runs[kept].push_back({pc.now(), pc.interruptsDelivered(0), {e[0], e[1], e[2], e[384], e[385], e[386]}});
    };
    runWith(8, s);
  }
  ASSERT_EQ(runs[0].size(), 901u);
  EXPECT_GT(runs[0].back().ticks, 10000u) << "the aquarium's raster timer should have run";
  for (size_t n = 0; n < runs[0].size(); ++n) ASSERT_TRUE(runs[0][n] == runs[1][n]) << "frame " << n;
}

}  // namespace
