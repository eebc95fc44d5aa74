// The per-frame cost of the creatures: all seven updates of a frame, and the
// jellyfish's advance alone, which the long-run simulations repeat.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/creatures.h"
#include "gfx/layers.h"
#include "scene/clam.h"
#include "scene/crab.h"

namespace {

void BM_CreatureFrame(benchmark::State& state) {
  std::vector<uint8_t> screen(0x10000, 0), back(0x10000, 0);
  gfx::bindSurfaces(screen, back);
  scene::Goldfish a = app::GOLDFISH_A_START, b = app::GOLDFISH_B_START, c = app::GOLDFISH_C_START;
  scene::Jellyfish ja = app::JELLYFISH_A_START, jb = app::JELLYFISH_B_START;
  scene::crab = {};
  scene::clam = {};
  for (auto _ : state) {
    scene::updateGoldfish(a);
    scene::updateGoldfish(b);
    scene::updateGoldfish(c);
    scene::updateClam();
    scene::updateCrab();
    scene::updateJellyfish(ja);
    scene::updateJellyfish(jb);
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
