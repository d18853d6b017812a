// Stepping the tween module with 800 tweens running, as a full board of falling and
// flying items asks for.
#include "platform/Engine.h"
#include "platform/Tween.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace platform;

namespace {

// 800 endless yoyo moves on 800 objects; one frame of the module per iteration.
void BM_Step800Tweens(benchmark::State& state) {
  Engine engine;
  Tweens& tweens = engine.Get<Tweens>();
  std::vector<GameObject*> objects;
  for (int i = 0; i < 800; ++i) {
    objects.push_back(engine.scene().CreateObject("item"));
    Tween::Move(objects.back()->transform(), {float(i % 9), float(i / 9), 0}, 0.3f + 0.01f * float(i % 7))
        .SetEase(Ease::OutQuad)
        .SetLoops(-1, LoopType::Yoyo);
  }
  for (auto _ : state) {
    tweens.OnUpdate(1.f / 60.f);
    benchmark::DoNotOptimize(objects.back()->transform().position());
  }
  state.SetItemsProcessed(state.iterations() * 800);
}
BENCHMARK(BM_Step800Tweens);

// Short tweens that end and are replaced all the time: 800 alive, slots recycled.
void BM_Churn800Tweens(benchmark::State& state) {
  Engine engine;
  Tweens& tweens = engine.Get<Tweens>();
  std::vector<GameObject*> objects;
  for (int i = 0; i < 800; ++i) objects.push_back(engine.scene().CreateObject("item"));
  size_t next = 0;
  auto start = [&](GameObject* go) { Tween::Scale(go->transform(), 1.2f, 0.05f); };
  for (GameObject* go : objects) start(go);
  for (auto _ : state) {
    tweens.OnUpdate(1.f / 60.f);
    while (tweens.ActiveCount() < 800) start(objects[next++ % objects.size()]);
  }
  state.SetItemsProcessed(state.iterations() * 800);
}
BENCHMARK(BM_Churn800Tweens);

}  // namespace

BENCHMARK_MAIN();
