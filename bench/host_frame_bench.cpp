// What one display frame costs the host: the machine with and without the
// scan-out, how much of the picture changes from frame to frame, and the
// host's own work on a frame (scaling, PNG encoding).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "app/intro.h"
#include "host/files/png_file.h"
#include "host/picture/bmp_frame.h"
#include "host/picture/gif_frames.h"
#include "host/picture/scaler.h"
#include "host/picture/scaling.h"
#include "host/picture/surface_rows.h"
#include "platform/virtual_pc.h"

namespace {

using Clock = std::chrono::steady_clock;

// The aquarium runs from about frame 391; these frames are well inside it.
constexpr uint64_t FIRST = 450;
constexpr uint64_t LAST = 750;

struct Measure : vpc::FrameObserver {
  vpc::Capture capture = vpc::Capture::none;
  Clock::time_point start;
  double seconds = 0;
  uint64_t frames = 0;
  std::vector<uint32_t> previous;
  uint64_t changedRows = 0, changedPixels = 0, rowsCompared = 0;
  bool compare = false;
  std::vector<uint8_t>* evict = nullptr;  // written between frames, outside the time

  vpc::Capture frameBegins(vpc::VirtualPc&, uint64_t n) override {
    if (n == FIRST) start = Clock::now();
    if (n > FIRST && evict != nullptr) {
      // The window sleeps 14 ms between frames, and other work takes the
      // caches meanwhile: start each frame with them cold.
      seconds += std::chrono::duration<double>(Clock::now() - start).count();
      for (size_t i = 0; i < evict->size(); i += 64) (*evict)[i] = uint8_t((*evict)[i] + 1);
      benchmark::ClobberMemory();
      start = Clock::now();
    }
    if (n == LAST) {
      if (evict == nullptr) seconds = std::chrono::duration<double>(Clock::now() - start).count();
      frames = LAST - FIRST;
      throw vpc::RunStopped{0};
    }
    return n >= FIRST - 1 ? capture : vpc::Capture::none;
  }
  void frameScanned(const vpc::FrameImage& image) override {
    if (!compare) return;
    if (previous.size() == image.rgb.size()) {
      for (int y = 0; y < image.height; ++y) {
        const uint32_t* a = image.rgb.data() + size_t(y) * image.width;
        const uint32_t* b = previous.data() + size_t(y) * image.width;
        ++rowsCompared;
        if (std::memcmp(a, b, size_t(image.width) * 4) == 0) continue;
        ++changedRows;
        for (int x = 0; x < image.width; ++x) changedPixels += a[x] != b[x];
      }
    }
    previous.assign(image.rgb.begin(), image.rgb.end());
  }
};

Measure runAquarium(vpc::Capture capture, bool compare, std::vector<uint8_t>* evict = nullptr) {
  Measure m;
  m.capture = capture;
  m.compare = compare;
  m.evict = evict;
  vpc::MachineConfig config;
  config.redirectedStdout = [](std::span<const uint8_t>) {};
  vpc::VirtualPc pc(config);
  pc.setObserver(&m);
  pc.run(app::startProgram);
  return m;
}

// Per display frame of the aquarium: the program, its interrupts and, when
// asked, the scan-out of the whole picture.
// The aquarium's frames timed, caches cold at each frame's start when evict is given.
void timeFrames(benchmark::State& state, std::vector<uint8_t>* evict) {
  const auto capture = static_cast<vpc::Capture>(state.range(0));
  double seconds = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    const Measure m = runAquarium(capture, false, evict);
    seconds += m.seconds;
    frames += m.frames;
  }
  state.counters["us/frame"] = 1e6 * seconds / double(frames);
  state.counters["core % at 70 Hz"] = 100.0 * 70.086 * seconds / double(frames);
}

void BM_HostAquariumFrame(benchmark::State& state) { timeFrames(state, nullptr); }
BENCHMARK(BM_HostAquariumFrame)
    ->Arg(int(vpc::Capture::none))
    ->Arg(int(vpc::Capture::rendered))
    ->Arg(int(vpc::Capture::raw))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same with the caches cold at each frame's start, as in the window.
void BM_HostAquariumFrameCold(benchmark::State& state) {
  std::vector<uint8_t> evict(size_t(64) << 20, 1);  // beyond the last level cache
  timeFrames(state, &evict);
}
BENCHMARK(BM_HostAquariumFrameCold)
    ->Arg(int(vpc::Capture::none))
    ->Arg(int(vpc::Capture::rendered))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// How much of the shown picture changes between two frames of the aquarium.
void BM_HostAquariumChanges(benchmark::State& state) {
  Measure m;
  for (auto _ : state) m = runAquarium(vpc::Capture::rendered, true);
  state.counters["changed rows %"] = 100.0 * double(m.changedRows) / double(m.rowsCompared);
  state.counters["changed pixels %"] = 100.0 * double(m.changedPixels) / double(m.rowsCompared * 640);
}
BENCHMARK(BM_HostAquariumChanges)->Unit(benchmark::kMillisecond)->Iterations(1);

std::vector<uint32_t> testPicture(int w, int h) {
  std::vector<uint32_t> p(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = uint32_t((x / 2 * 2654435761u) ^ (y / 2 * 40503u)) & 0xFFFFFF;
  return p;
}

// A frame scaled for a screenshot (640x480).
void BM_HostScale(benchmark::State& state) {
  const int outW = int(state.range(0)), outH = outW * 3 / 4;
  const std::vector<uint32_t> in = testPicture(640, 400);
  std::vector<uint8_t> out(size_t(outW) * outH * 3);
  host::Scaler scaler(640, 400, outW, outH);
  for (auto _ : state) {
    scaler.scale(in, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_HostScale)->Arg(640)->Unit(benchmark::kMillisecond);

// A whole window's rows from the 640x400 picture, sharp, as the window's
// surface takes them: 640x480 (--scale 1, the picture's own columns) and
// 1280x960 (--scale 2, each column twice) through a column table (0) or
// without (1). The aquarium changes about a tenth of the window's blocks.
void BM_HostSurfaceRows(benchmark::State& state) {
  const int scale = int(state.range(0));
  const bool table = state.range(1) == 0;
  const int w = 640 * scale, h = 480 * scale;
  const std::vector<uint32_t> in = testPicture(640, 400);
  const std::vector<host::Tap> rows = host::scaleTaps(host::Scaling::sharp, 400, h);
  std::vector<int> columnOf(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) columnOf[size_t(x)] = x / scale;
  const host::ColumnMap columns = table ? host::ColumnMap{columnOf, 1} : host::ColumnMap{{}, scale};
  std::vector<uint32_t> surface(size_t(w) * h);
  for (auto _ : state) {
    for (int y = 0; y < h; ++y) {
      const host::Tap& t = rows[size_t(y)];
      const std::span<const uint32_t> a(in.data() + size_t(t.first) * 640, 640),
          b(in.data() + size_t(t.second) * 640, 640);
      const std::span<uint32_t> out(surface.data() + size_t(y) * w, size_t(w));
      if (t.weight == 0) {
        host::copyRow(a, columns, 0, out, 0, w);
      } else {
        host::mixRows(a, b, t.weight, columns, 0, out, 0, w);
      }
    }
    host::finishRows();
    benchmark::DoNotOptimize(surface.data());
  }
}
BENCHMARK(BM_HostSurfaceRows)->Args({1, 1})->Args({2, 0})->Args({2, 1})->Unit(benchmark::kMicrosecond);

// A whole fullscreen picture's rows from the 640x400 picture, sharp, where
// neither columns nor rows are whole multiples: 1440x1080 (on 1920x1080) and
// 2880x2160 (on 3840x2160), each window pixel blended from its taps (0) or
// a picture column at a time (1), as the presenter draws them.
void BM_HostSharpRows(benchmark::State& state) {
  const int w = int(state.range(0)), h = w * 3 / 4;
  const bool runs = state.range(1) == 1;
  const std::vector<uint32_t> in = testPicture(640, 400);
  const std::vector<host::Tap> rows = host::scaleTaps(host::Scaling::sharp, 400, h);
  const std::vector<host::Tap> columns = host::scaleTaps(host::Scaling::sharp, 640, w);
  host::SharpColumns sharp(columns, 640);
  std::vector<uint32_t> surface(size_t(w) * h);
  for (auto _ : state) {
    for (int y = 0; y < h; ++y) {
      const host::Tap& t = rows[size_t(y)];
      const std::span<const uint32_t> a(in.data() + size_t(t.first) * 640, 640),
          b(in.data() + size_t(t.second) * 640, 640);
      const std::span<uint32_t> out(surface.data() + size_t(y) * w, size_t(w));
      if (runs) {
        sharp.blend(a, b, t.weight, 0, out, 0, w);
      } else {
        host::blendRow(a, b, t.weight, columns, 0, out, 0, w);
      }
    }
    host::finishRows();
    benchmark::DoNotOptimize(surface.data());
  }
}
BENCHMARK(BM_HostSharpRows)
    ->Args({1440, 0})
    ->Args({1440, 1})
    ->Args({2880, 0})
    ->Args({2880, 1})
    ->Unit(benchmark::kMicrosecond);

// A frame as the recorder sends it to ffmpeg: a BMP image of 640x400 for a
// video; for a GIF scaled to 640x480 and indexed, with one table for the
// file (1) or a table of its own (0).
void BM_HostRecordFrame(benchmark::State& state) {
  vpc::FrameImage image;
  image.hasRendered = true;
  image.width = 640;
  image.height = 400;
  // Bands of 64 colours, as the aquarium's.
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) image.rgb.push_back(uint32_t(0x040404 * ((x / 40 + y / 25) % 64)));
  std::vector<uint8_t> out;
  if (state.range(0) < 0) {
    for (auto _ : state) {
      host::writeBmp(image, out);
      benchmark::DoNotOptimize(out.data());
    }
    return;
  }
  std::vector<uint32_t> colours;
  if (state.range(0) == 1)
    for (uint32_t i = 0; i < 64; ++i) colours.push_back(0x040404 * i);
  host::GifFrames gif({640, 480}, colours);
  for (auto _ : state) {
    gif.write(image, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_HostRecordFrame)->Arg(-1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A captured frame as PNG: the rendered 640x400 picture.
void BM_HostPngRendered(benchmark::State& state) {
  const std::vector<uint32_t> in = testPicture(640, 400);
  const std::string path = "/tmp/fishtank-bench-" + std::to_string(getpid()) + ".png";
  host::PngWriter png;
  for (auto _ : state) png.write(path, host::RgbPicture{640, 400, in});
  unlink(path.c_str());
}
BENCHMARK(BM_HostPngRendered)->Unit(benchmark::kMillisecond);

}  // namespace
