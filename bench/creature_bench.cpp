// The per-frame cost of the creatures: all seven updates of a frame, and the
// jellyfish's advance alone, which the long-run simulations repeat.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/creatures.h"
#include "app/intro.h"
#include "gfx/layers.h"

namespace {

void BM_CreatureFrame(benchmark::State& state) {
  std::vector<uint8_t> screen(0x10000, 0), back(0x10000, 0);
  app::loadProgramImage();
  gfx::bindSurfaces(screen, back);
  for (auto _ : state) {
    app::updateCreatures();
    benchmark::DoNotOptimize(screen.data());
  }
}
BENCHMARK(BM_CreatureFrame);

void BM_JellyfishAdvance(benchmark::State& state) {
  scene::Jellyfish j = app::JELLYFISH_A_START;
  for (auto _ : state) {
    scene::advanceJellyfish(j);
    benchmark::DoNotOptimize(j);
  }
}
BENCHMARK(BM_JellyfishAdvance);

}  // namespace
