// Building the atlas: every picture of the game painted and packed, as at start-up.
#include "platform/Atlas.h"
#include "platform/Canvas.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// The whole atlas, all cores (what Atlas::Get() does once per process).
void BM_BuildAtlas(benchmark::State& state) {
  for (auto _ : state) {
    Atlas a = Atlas::BuildRegistered(int(state.range(0)));
    benchmark::DoNotOptimize(a.pageCount());
  }
  state.SetLabel(std::to_string(Atlas::BuildRegistered(1).size()) + " sprites");
}
BENCHMARK(BM_BuildAtlas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One item-sized glossy fill: the primitive most pictures are made of.
void BM_FillCircle128(benchmark::State& state) {
  Canvas c(128, 128);
  Shape s = Shape::Circle({64, 64}, 50);
  Paint p = Paint::Linear({0, 14}, {0, 114}, Rgb(0xff8080), Rgb(0x800000));
  for (auto _ : state) {
    c.Fill(s, p);
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_FillCircle128);

// A blurred shadow of the same size (mask, three box passes each way, composite).
void BM_Shadow128(benchmark::State& state) {
  Canvas c(128, 128);
  Shape s = Shape::Star({64, 64}, 55, 26, 5);
  for (auto _ : state) {
    c.Shadow(s, Color{0, 0, 0, 0.4f}, {0, 4}, 4.f);
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_Shadow128);

}  // namespace

BENCHMARK_MAIN();
