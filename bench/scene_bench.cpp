// The per-frame cost of the water update and of the raster timer's ticks.
#include <benchmark/benchmark.h>

#include <vector>

#include "gfx/layers.h"
#include "gfx/raster_timer.h"
#include "platform/pc.h"
#include "platform/virtual_pc.h"
#include "scene/water.h"

namespace {

void BM_WaterUpdate(benchmark::State& state) {
  std::vector<uint8_t> screen(0x10000, 0), back(0x10000, 0);
  gfx::bindSurfaces(screen, back);
  scene::waterSurface = {};
  scene::fillWater(gfx::screen);
  scene::fillWater(gfx::backBuffer);
  for (auto _ : state) {
    scene::updateWater();
    benchmark::DoNotOptimize(screen.data());
  }
}
BENCHMARK(BM_WaterUpdate);

// One display frame with the raster timer installed: about 45 ticks, each
// polling the status register and writing two DAC entries, plus the wait.
void BM_RasterFrame(benchmark::State& state) {
  vpc::VirtualPc pc;
  vpc::VirtualPc::Scope scope(pc);
  pc::setVideoMode(0x13);
  gfx::rasterTimer = {};
  gfx::installRasterTimer();
  for (int i = 0; i < 10; ++i) pc::waitVerticalRetrace();
  const uint64_t before = pc.interruptsDelivered(0);
  for (auto _ : state) pc::waitVerticalRetrace();
  state.counters["ticks/frame"] = double(pc.interruptsDelivered(0) - before) / double(state.iterations());
}
BENCHMARK(BM_RasterFrame);

}  // namespace
