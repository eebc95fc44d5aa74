// The aquarium's frame, piece by piece: one pass of the frame loop's work
// without the wait, a whole display frame of the running scene without and
// with the scan-out, and a real aquarium frame written as PNG.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/creatures.h"
#include "app/intro.h"
#include "gfx/layers.h"
#include "gfx/raster_timer.h"
#include "host/files/png_file.h"
#include "platform/dac.h"
#include "platform/pc.h"
#include "platform/virtual_pc.h"
#include "scene/water.h"
#include "text/scroller.h"

namespace {

// A machine with the aquarium set up as the start-up leaves it, minus the
// opening page.
struct Aquarium {
  vpc::VirtualPc pc;
  vpc::VirtualPc::Scope scope{pc};
  Aquarium() {
    app::loadProgramImage();
    pc::resizeProgramMemory(app::PROGRAM_PARAGRAPHS);
    const std::span<uint8_t> block = pc::allocateMemory(app::BACK_BUFFER_PARAGRAPHS);
    std::fill_n(block.begin(), app::BACK_BUFFER_PARAGRAPHS * 16, uint8_t(0));
    gfx::bindSurfaces(pc::screen(), block);
    pc::setVideoMode(0x13);
    app::setUpScene();
  }
  // The frame loop's work between two retraces.
  static void pass() {
    text::updateScroller();
    scene::updateWater();
    app::updateCreatures();
    benchmark::DoNotOptimize(pc::readKeyboardPort());
  }
};

struct CaptureEvery : vpc::FrameObserver {
  vpc::Capture capture = vpc::Capture::none;
  vpc::FrameImage last;
  bool keep = false;
  vpc::Capture frameBegins(vpc::VirtualPc&, uint64_t) override { return capture; }
  void frameScanned(const vpc::FrameImage& image) override {
    if (keep) last = image;
  }
};

// One pass of the loop's work, the raster timer's ticks left out (the
// timer is removed, so no tick falls due during the pass).
void BM_FrameLoopPass(benchmark::State& state) {
  Aquarium a;
  gfx::removeRasterTimer();
  for (auto _ : state) Aquarium::pass();
}
BENCHMARK(BM_FrameLoopPass);

// A whole display frame of the running aquarium: the wait with its ~45
// raster ticks, then the loop's work; captured as asked (0 none, 1
// rendered, 2 raw, 3 both).
void BM_AquariumFrame(benchmark::State& state) {
  Aquarium a;
  CaptureEvery observer;
  observer.capture = static_cast<vpc::Capture>(state.range(0));
  a.pc.setObserver(&observer);
  for (auto _ : state) {
    pc::waitVerticalRetrace();
    Aquarium::pass();
  }
  a.pc.setObserver(nullptr);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_AquariumFrame)
    ->Arg(int(vpc::Capture::none))
    ->Arg(int(vpc::Capture::rendered))
    ->Arg(int(vpc::Capture::raw))
    ->Arg(int(vpc::Capture::both));

// An aquarium frame as the capture writes it: real content, which
// compresses unlike a test pattern.
vpc::FrameImage aquariumFrame() {
  Aquarium a;
  CaptureEvery observer;
  observer.capture = vpc::Capture::both;
  observer.keep = true;
  a.pc.setObserver(&observer);
  for (int i = 0; i < 300; ++i) {
    pc::waitVerticalRetrace();
    Aquarium::pass();
  }
  a.pc.setObserver(nullptr);
  return observer.last;
}

void BM_PngAquariumRendered(benchmark::State& state) {
  const vpc::FrameImage frame = aquariumFrame();
  const std::string path = "/tmp/fishtank-bench-rendered-" + std::to_string(getpid()) + ".png";
  host::PngWriter png;
  for (auto _ : state) png.write(path, host::RgbPicture{frame.width, frame.height, frame.rgb});
  unlink(path.c_str());
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PngAquariumRendered)->Unit(benchmark::kMillisecond);

void BM_PngAquariumRaw(benchmark::State& state) {
  const vpc::FrameImage frame = aquariumFrame();
  std::array<uint8_t, 768> palette{};
  std::transform(frame.rawPalette.begin(), frame.rawPalette.end(), palette.begin(), vpc::scaleDacValue);
  const std::string path = "/tmp/fishtank-bench-raw-" + std::to_string(getpid()) + ".png";
  host::PngWriter png;
  for (auto _ : state) png.write(path, host::IndexedPicture{320, 200, frame.raw, palette});
  unlink(path.c_str());
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PngAquariumRaw)->Unit(benchmark::kMillisecond);

}  // namespace
