// What the window's presenter costs a frame of the aquarium, drawn into
// pixels in memory, with the caches cold at each frame's start as in the
// window after its sleep between frames, but for the picture's changed
// blocks, which the scan-out has just written: the show's changed blocks
// frame by frame, over its last picture (as window_floor's `present` has
// them).
#include <benchmark/benchmark.h>

#ifdef FISHTANK_HAVE_WINDOW
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/intro.h"
#include "host/picture/frame_changes.h"
#include "host/window/presenter.h"
#include "host/window/window_pixels.h"
#include "platform/virtual_pc.h"

namespace {

// The aquarium runs from about frame 391; these frames are well inside it.
constexpr uint64_t FIRST = 450;
constexpr uint64_t LAST = 650;

struct Show : vpc::FrameObserver {
  std::vector<std::vector<host::BlockMask>> changed;
  std::vector<uint32_t> picture;
  int width = 0, height = 0;

  vpc::Capture frameBegins(vpc::VirtualPc&, uint64_t n) override {
    if (n == LAST) throw vpc::RunStopped{0};
    return n + 1 >= FIRST ? vpc::Capture::rendered : vpc::Capture::none;
  }
  void frameScanned(const vpc::FrameImage& image) override {
    changed.emplace_back(image.changedBlocks.begin(), image.changedBlocks.end());
    if (!image.changesKnown) std::fill(changed.back().begin(), changed.back().end(), host::ALL_CHANGED);
    picture.assign(image.rgb.begin(), image.rgb.end());
    width = image.width;
    height = image.height;
  }
};

const Show& show() {
  static const Show scanned = [] {
    Show s;
    vpc::MachineConfig config;
    config.redirectedStdout = [](std::span<const uint8_t>) {};
    vpc::VirtualPc pc(config);
    pc.setObserver(&s);
    pc.run(app::startProgram);
    return s;
  }();
  return scanned;
}

class MemoryPixels : public host::WindowPixels {
 public:
  MemoryPixels(int w, int h) : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)) {}
  ~MemoryPixels() override { SDL_FreeSurface(surface_); }
  MemoryPixels(const MemoryPixels&) = delete;
  MemoryPixels& operator=(const MemoryPixels&) = delete;
  SDL_Surface* surface() override { return surface_; }
  void show() override {}
  void show(std::span<const SDL_Rect>) override {}

 private:
  SDL_Surface* surface_;
};

// Window sizes: 1920x1080 and 3840x2160 fullscreen (pictures of 1440x1080
// and 2880x2160), and --scale 2 (1280x960) beside them.
void BM_HostPresentCold(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const Show& s = show();
  const auto presenter = host::surfacePresenter(std::make_unique<MemoryPixels>(w, h));
  presenter->setLook({});
  std::vector<uint8_t> evict(size_t(64) << 20, 1);  // beyond the last level cache
  const std::vector<host::BlockMask> all(size_t(s.height), host::ALL_CHANGED);
  std::vector<uint32_t> picture = s.picture;
  presenter->update({0, s.width, s.height, picture, all, false}, true);
  const int blockDots = s.width / host::CHANGE_BLOCKS;
  double seconds = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    for (size_t n = 1; n < s.changed.size(); ++n) {
      for (size_t i = 0; i < evict.size(); i += 64) evict[i] = uint8_t(evict[i] + 1);
      // The scan-out has just written the picture's changed blocks.
      for (int y = 0; y < s.height; ++y)
        host::forEachRun(s.changed[n][size_t(y)], [&](int first, int end) {
          uint32_t* row = picture.data() + size_t(y) * size_t(s.width);
          std::copy(s.picture.begin() + (row - picture.data()) + first * blockDots,
                    s.picture.begin() + (row - picture.data()) + end * blockDots, row + first * blockDots);
        });
      benchmark::ClobberMemory();
      const auto start = std::chrono::steady_clock::now();
      presenter->update({n, s.width, s.height, picture, s.changed[n], false}, false);
      presenter->present();
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++frames;
    }
  }
  state.counters["us/frame"] = 1e6 * seconds / double(frames);
}
BENCHMARK(BM_HostPresentCold)
    ->Args({1280, 960})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
#endif
