// The least a rendered capture can take on this machine: the same frames,
// encoded by the same encoder (host::PngWriter: each row less the one
// above, libdeflate at level 6) on as many threads as the capture uses, in
// memory, with nothing else: no machine, no copies, no files. Measured
// beside `fishtank --capture rendered` of the same frames, it separates the
// capture's own work from the encoder's.
//
//   capture_floor [FIRST [COUNT]]
//
// runs the show headless up to frame FIRST + COUNT (default 1000 and 1000),
// keeps the rendered pictures of the last COUNT frames (a MiB each), then
// encodes them all and prints the encoding's wall time, its CPU time and its
// frames a second.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/intro.h"
#include "host/files/frame_writer.h"
#include "host/files/png_file.h"
#include "platform/virtual_pc.h"

namespace {

struct KeptFrames : vpc::FrameObserver {
  uint64_t first = 0, end = 0;
  int width = 0, height = 0;
  std::vector<std::vector<uint32_t>> pictures;

  vpc::Capture frameBegins(vpc::VirtualPc&, uint64_t n) override {
    if (n == end) throw vpc::RunStopped{0};
    return n >= first ? vpc::Capture::rendered : vpc::Capture::none;
  }
  void frameScanned(const vpc::FrameImage& image) override {
    if (image.number < first || !image.hasRendered) return;
    pictures.emplace_back(image.rgb.begin(), image.rgb.end());
    width = image.width;
    height = image.height;
  }
};

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

bool number(const char* text, uint64_t& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  KeptFrames kept;
  uint64_t count = 1000;
  kept.first = 1000;
  if (argc > 3 || (argc > 1 && !number(argv[1], kept.first)) || (argc > 2 && !number(argv[2], count)) || count == 0) {
    std::fprintf(stderr, "usage: capture_floor [FIRST [COUNT]]\n");
    return 2;
  }
  kept.end = kept.first + count;
  vpc::MachineConfig config;
  config.redirectedStdout = [](std::span<const uint8_t>) {};
  vpc::VirtualPc pc(config);
  pc.setObserver(&kept);
  pc.run(app::startProgram);

  // As many threads as a capture starts.
  const size_t threads = host::defaultCaptureThreads();
  std::atomic<size_t> next = 0, bytes = 0;
  const double cpuBefore = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (size_t t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      host::PngWriter png;
      for (size_t i; (i = next++) < kept.pictures.size();)
        bytes += png.encode(host::RgbPicture{kept.width, kept.height, kept.pictures[i]}).size();
    });
  for (std::thread& w : workers) w.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = cpuSeconds() - cpuBefore;
  std::printf("%zu frames %dx%d from frame %llu on %zu threads: %.3f s, CPU %.3f s, %.0f frames a second, %zu bytes\n",
              kept.pictures.size(), kept.width, kept.height, static_cast<unsigned long long>(kept.first), threads, wall,
              cpu, double(kept.pictures.size()) / wall, bytes.load());
  return 0;
}
