// The cost of one headless frame: idle components and routines that wait a frame, and a
// frame's removal of what died among many inactive objects.
#include "platform/Engine.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

struct Idle : Component {
  int frames = 0;
  void Update() override { ++frames; }
};

// Never returns, so the number of waiting routines stays the same however many frames are timed.
Routine WaitForever() {
  for (;;) co_await NextFrame{};
}

void BM_HeadlessFrame(benchmark::State& state) {
  const int components = int(state.range(0));
  const int routines = int(state.range(1));
  Engine engine;
  std::vector<Idle*> owners;
  for (int i = 0; i < components; ++i) {
    GameObject* go = engine.scene().CreateObject("idle" + std::to_string(i));
    owners.push_back(go->AddComponent<Idle>());
  }
  // Deals the routines out round robin: 10000 over 1000 owners gives ten each. Needs at least one
  // component when routines are asked for, since the modulo divides by the owner count.
  for (int i = 0; i < routines; ++i) owners[size_t(i) % owners.size()]->StartRoutine(WaitForever());
  engine.RunFrames(2);
  for (auto _ : state) engine.Step(1.f / 60.f);
  // Inverted rate: frame time divided by routines, so a 1 ms frame with 10000 shows 100 ns. The
  // components' updates are counted in it too.
  if (routines > 0)
    state.counters["per_routine"] = benchmark::Counter(double(routines), benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeadlessFrame)->Args({1000, 0})->Args({1000, 10000})->Unit(benchmark::kMicrosecond);

// A frame in which one object is made and one destroyed, among N objects waiting inactive
// (as pooled clones wait) that a lookup by class has listed: the removal at the end of the
// frame should cost the same whatever N is.
void BM_FrameWithADeathAmongInactive(benchmark::State& state) {
  const int waiting = int(state.range(0));
  Engine engine;
  for (int i = 0; i < waiting; ++i) {
    GameObject* go = engine.scene().CreateObject("waiting" + std::to_string(i));
    go->AddComponent<Idle>();
    go->SetActive(false);
  }
  benchmark::DoNotOptimize(engine.scene().FindObjectsOfType<Idle>(true).size());
  engine.RunFrames(2);
  for (auto _ : state) {
    GameObject* go = engine.scene().CreateObject("short-lived");
    go->AddComponent<Idle>();
    engine.scene().Destroy(go);
    engine.Step(1.f / 60.f);
  }
}
BENCHMARK(BM_FrameWithADeathAmongInactive)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The time per iteration includes a whole engine step with one component, not just the routine.
void BM_StartAndEndRoutine(benchmark::State& state) {
  Engine engine;
  auto* owner = engine.scene().CreateObject("owner")->AddComponent<Idle>();
  auto once = []() -> Routine { co_await NextFrame{}; };
  for (auto _ : state) {
    owner->StartRoutine(once());
    engine.Step(1.f / 60.f);
  }
}
BENCHMARK(BM_StartAndEndRoutine);

}  // namespace

BENCHMARK_MAIN();
