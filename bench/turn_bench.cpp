// Levels played headless at a player's pace (see BenchWorld.h): a 30-move level on a 9 x 9
// field, a busy frame on it, and moves on a 20 x 20 field.
#include "BenchWorld.h"

#include <benchmark/benchmark.h>

namespace {

// The level start, then 30 moves, every turn stepped until it has settled; after the
// last move the level runs to its turn end. Reports game seconds simulated per wall second.
void BM_Play30Moves(benchmark::State& state) {
  bench::Prepare();
  double gameSeconds = 0, frames = 0;
  int accepted = 0;
  for (auto _ : state) {
    bench::World w(bench::EndlessLevel(bench::NineByNine(), 30));
    for (int m = 0; m < 30 && w.Playing(); ++m) {
      if (!w.Move()) break;
      w.engine.RunSeconds(0.45f);
      w.engine.RunUntil([&] { return w.Settled() || !w.Playing(); }, 60.f);
      ++accepted;
    }
    const int ends = w.turnEnds;
    w.engine.RunUntil([&] { return w.turnEnds > ends || !w.Playing(); }, 10.f);
    gameSeconds += w.engine.time().time;
    frames += double(w.engine.time().frameCount);
  }
  state.counters["game_s_per_wall_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["moves"] = benchmark::Counter(double(accepted), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Play30Moves)->Unit(benchmark::kMillisecond);

// One frame on a busy 9 x 9 field: a move has just been made and its matches are
// destroyed, items fall and new ones enter. Each iteration makes a move and steps the
// frames until the field settles; the time is per frame.
void BM_BusyFrame(benchmark::State& state) {
  bench::Prepare();
  bench::World w(bench::EndlessLevel(bench::NineByNine(), 30));
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool moved = w.Move();
    state.ResumeTiming();
    if (!moved) {
      state.SkipWithError("no move left");
      break;
    }
    int n = 0;
    do {
      w.engine.Step(1.f / 60.f);
      ++n;
    } while ((n < 27 || !w.Settled()) && n < 600);
    frames += n;
  }
  state.SetItemsProcessed(frames);
  state.counters["frames_per_move"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
  state.counters["us_per_frame"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                         benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// A move on an n x n field (the level start not counted): the time is per move.
void BM_MoveOnField(benchmark::State& state) {
  bench::Prepare();
  const int n = int(state.range(0));
  bench::World w(bench::EndlessLevel(bench::SquareField(n), 1000000));
  for (auto _ : state)
    if (!w.PlayMove()) {
      state.SkipWithError("no move could be made");
      break;
    }
}
BENCHMARK(BM_MoveOnField)->Arg(9)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
