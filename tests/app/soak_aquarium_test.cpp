// A long run of the whole program, watched from outside at every display
// frame of the aquarium: every creature stays within its rows and inside the
// visible picture, nothing is drawn into the screen bytes past the picture,
// and the process's memory stays flat. Then Esc ends the show as usual.
//
// The CI run is short; tools/measure/soak.sh runs the same test for a day of frames
// (sanitized) and for ten days (optimised) through FISHTANK_SOAK_FRAMES.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/creatures.h"
#include "app/intro.h"
#include "assets/art_sheet.h"
#include "gfx/layers.h"
#include "platform/virtual_pc.h"
#include "scene/clam.h"
#include "scene/crab.h"
#include "scene/jellyfish.h"
#include "scene/water.h"

namespace {

constexpr uint64_t CI_FRAMES = 200'000;
constexpr uint64_t SANITIZED_CI_FRAMES = 20'000;
constexpr uint64_t MEMORY_BASELINE_FRAME = 1'000;
constexpr long MEMORY_SLACK_KIB = 1024;

uint64_t soakFrames() {
  if (const char* n = std::getenv("FISHTANK_SOAK_FRAMES"); n != nullptr && *n != '\0')
    return std::strtoull(n, nullptr, 10);
  const char* sanitized = std::getenv("FISHTANK_SANITIZED");
  return sanitized != nullptr && std::string(sanitized) == "1" ? SANITIZED_CI_FRAMES : CI_FRAMES;
}

// Resident set of this process, from the kernel.
long residentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Where a creature's rectangle lies, and the rows its top row may take.
struct Watched {
  const char* name;
  int minRow, maxRow;  // allowed top rows
  int seenMinRow = INT_MAX, seenMaxRow = INT_MIN;
  int seenMinX = INT_MAX, seenMaxX = INT_MIN;
};

// The 64,000 visible bytes hold the whole rectangle, without a wrap.
bool insidePicture(uint16_t topLeft, const assets::SpriteFrame& f) {
  const uint32_t last = uint32_t(topLeft) + 320u * (f.height - 1u) + 2u * f.widthWords - 1u;
  return last < gfx::VISIBLE_BYTES;
}

class SoakWatch : public vpc::FrameObserver {
 public:
  explicit SoakWatch(uint64_t frames) : frames_(frames) {}

  vpc::Capture frameBegins(vpc::VirtualPc& pc, uint64_t n) override {
    if (escPressedAt_) {
      if (n > *escPressedAt_ + 2000) fail(n, "the show did not end after Esc");
      return vpc::Capture::none;
    }
    if (!firstFrame_) {
      if (scene::waterSurface.stepIndex == 0) return vpc::Capture::none;
      firstFrame_ = n;
    }
    const uint64_t k = n - *firstFrame_;
    checkScreen(pc, n);
    checkCreatures(n);
    if (k == MEMORY_BASELINE_FRAME) baselineKib_ = residentKib();
    if (k == frames_) {
      finalKib_ = residentKib();
      escPressedAt_ = n;
      pc.keyboardEvent(0x01);
    }
    return vpc::Capture::none;
  }
  void frameScanned(const vpc::FrameImage&) override {}

  std::string failure;
  uint64_t framesWatched() const { return escPressedAt_ && firstFrame_ ? *escPressedAt_ - *firstFrame_ : 0; }
  long baselineKib() const { return baselineKib_; }
  long finalKib() const { return finalKib_; }

  std::array<Watched, 7> creatures = {{
      {"goldfishA", 73, 74},
      {"goldfishB", 118, 119},
      {"goldfishC", 137, 138},
      {"clam", 184, 184},
      {"crab", 182, 182},
      {"jellyfishA", 96, 97},
      {"jellyfishB", 159, 161},
  }};

 private:
  [[noreturn]] void fail(uint64_t n, const std::string& what) {
    std::ostringstream s;
    s << "display frame " << n << " (aquarium frame " << (firstFrame_ ? n - *firstFrame_ : 0) << "): " << what;
    failure = s.str();
    throw vpc::RunStopped{99};
  }

  // Past the picture only the water fill's row 200 is ever written, on the
  // screen and in the back buffer alike.
  void checkScreen(vpc::VirtualPc& pc, uint64_t n) {
    const auto& vram = pc.vga().graphicsMemory;
    const uint8_t* back = gfx::backBuffer.base;
    for (uint32_t o = gfx::VISIBLE_BYTES; o < 0x10000; ++o) {
      const uint8_t want = o < gfx::VISIBLE_BYTES + 320 ? gfx::WATER_BIT : 0;
      if (vram[o] != want) fail(n, "screen offset " + std::to_string(o) + " holds " + std::to_string(vram[o]));
      if (o < 65520 && back[o] != want)
        fail(n, "back buffer offset " + std::to_string(o) + " holds " + std::to_string(back[o]));
    }
  }

  void place(uint64_t n, Watched& w, int16_t x, size_t picture, size_t pictures, const assets::SpriteFrame* table,
             uint16_t topLeft) {
    if (picture >= pictures) fail(n, std::string(w.name) + " shows picture " + std::to_string(picture));
    if (!insidePicture(topLeft, table[picture]))
      fail(n, std::string(w.name) + " drawn past the picture at offset " + std::to_string(topLeft));
    const int row = topLeft / 320;
    if (row < w.minRow || row > w.maxRow)
      fail(n, std::string(w.name) + " left its rows: row " + std::to_string(row) + ", x " + std::to_string(x));
    w.seenMinRow = std::min(w.seenMinRow, row);
    w.seenMaxRow = std::max(w.seenMaxRow, row);
    w.seenMinX = std::min<int>(w.seenMinX, x);
    w.seenMaxX = std::max<int>(w.seenMaxX, x);
  }

  void goldfish(uint64_t n, Watched& w, const scene::Goldfish& f) {
    place(n, w, int16_t(f.x), f.frameOffset / 6u, assets::GOLDFISH_FRAMES.size(), assets::GOLDFISH_FRAMES.data(),
          uint16_t(f.baseOffset - f.x));
  }

  void jellyfish(uint64_t n, Watched& w, const scene::Jellyfish& j) {
    const uint16_t part = j.state == scene::JELLY_TURNING ? scene::JELLY_TURN_BASE : 0;
    place(n, w, int16_t(j.x), (j.facingOffset + part + j.frameOffset) / 6u, assets::JELLYFISH_FRAMES.size(),
          assets::JELLYFISH_FRAMES.data(), uint16_t(j.baseOffset - j.x));
  }

  // The records as the next frame will draw them.
  void checkCreatures(uint64_t n) {
    goldfish(n, creatures[0], app::goldfishA);
    goldfish(n, creatures[1], app::goldfishB);
    goldfish(n, creatures[2], app::goldfishC);
    place(n, creatures[3], 0, scene::clam.frameOffset / 6u, assets::CLAM_FRAMES.size(), assets::CLAM_FRAMES.data(),
          scene::CLAM_SCREEN_OFFSET);
    place(n, creatures[4], int16_t(scene::crab.x), scene::crab.frameOffset / 6u, assets::CRAB_FRAMES.size(),
          assets::CRAB_FRAMES.data(), uint16_t(scene::CRAB_BASE_OFFSET + scene::crab.x));
    jellyfish(n, creatures[5], app::jellyfishA);
    jellyfish(n, creatures[6], app::jellyfishB);
  }

  uint64_t frames_;
  std::optional<uint64_t> firstFrame_;
  std::optional<uint64_t> escPressedAt_;
  long baselineKib_ = -1;
  long finalKib_ = -1;
};

TEST(AppSoakAquarium, CreaturesKeepTheirRowsAndNothingDrawsPastThePicture) {
  const uint64_t frames = soakFrames();
  ASSERT_GT(frames, MEMORY_BASELINE_FRAME);
  std::string out;
  vpc::MachineConfig config;
  config.redirectedStdout = [&out](std::span<const uint8_t> b) { out.append(b.begin(), b.end()); };
  vpc::VirtualPc pc(config);
  SoakWatch watch(frames);
  pc.setObserver(&watch);
  app::loadProgramImage();  // the watcher reads the program's state from frame 0 on
  const int code = pc.run(app::startProgram);

  ASSERT_EQ(watch.failure, "");
  EXPECT_EQ(code, 0) << "Esc after the long run ends the show through the credits";
  EXPECT_NE(out.find("CREDITS"), std::string::npos);
  EXPECT_EQ(watch.framesWatched(), frames);
  for (const Watched& w : watch.creatures)
    std::printf("[ soak     ] %-10s rows %d..%d, x %d..%d\n", w.name, w.seenMinRow, w.seenMaxRow, w.seenMinX,
                w.seenMaxX);
  std::printf("[ soak     ] %llu aquarium frames; resident %ld KiB at frame %llu, %ld KiB at the end\n",
              static_cast<unsigned long long>(frames), watch.baselineKib(),
              static_cast<unsigned long long>(MEMORY_BASELINE_FRAME), watch.finalKib());
  ASSERT_GT(watch.baselineKib(), 0);
  EXPECT_LE(watch.finalKib() - watch.baselineKib(), MEMORY_SLACK_KIB) << "memory grew during the run";
}

}  // namespace
