// A 30-move level played headless: the level start, then 30 drags (each the first swap,
// in field order, that makes a line), every turn stepped until it has settled. Reports
// game seconds simulated per wall second.
#include "board/FieldBoard.h"
#include "game/World.h"
#include "board/Square.h"
#include "items/Item.h"
#include "level/LevelData.h"
#include "turn/LevelManager.h"
#include "matching/SwapMoves.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "level/SubTargetContainer.h"
#include "level/TargetKinds.h"

#include "BenchFields.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <optional>

namespace {

using Quillet::Scripts::GameState;
using Quillet::Scripts::Blocks::Square;
using Quillet::Scripts::Core::LevelManager;
using Quillet::Scripts::Items::Item;
using Quillet::Scripts::Level::FieldBoard;
using Quillet::Scripts::Level::LevelData;

// A target that is never reached: the level runs its 30 moves.
class EndlessTarget : public Quillet::Scripts::TargetScripts::TargetSystem::TargetKind<EndlessTarget> {
 public:
  int GetDestinationCount() override { return 1; }
  int GetDestinationCountSublevel() override { return 1; }
  void InitTarget() override {}
  int CountTarget() override { return 1; }
  int GetCount(const std::string&) override { return 1; }
  int CountTargetSublevel() override { return 1; }
  void FulfillTarget(std::span<Item* const>) override {}
  void FulfillTarget(std::span<Square* const>) override {}
  void DestroyEvent(platform::GameObject*) override {}
  bool IsTargetReachedSublevel() override { return false; }
  bool IsTotalTargetReached() override { return false; }
};

std::shared_ptr<LevelData> Level30() {
  auto l = std::make_shared<LevelData>();
  l->target.name = "EndlessTarget";
  l->limit = 30;
  l->colorLimit = 5;
  auto sub = std::make_shared<Quillet::Scripts::TargetScripts::TargetSystem::SubTargetContainer>();
  sub->count = 1;
  l->subTargetsContainers = {sub};
  l->fields = {bench::NineByNine()};
  return l;
}

// A fresh world with the level started and in play.
struct World {
  glimmerdale::game::World world{Options()};
  platform::Engine& engine = world.engine();
  LevelManager* lm = world.levelManager();
  int turnEnds = 0;
  platform::Subscription<> sub;

  static glimmerdale::game::WorldOptions Options() {
    auto o = glimmerdale::game::WorldOptions::Bare();
    o.seed = 42;
    auto level = Level30();
    o.levelSource = [level](int) { return level; };
    return o;
  }

  World() {
    sub = platform::Subscription<>(LevelManager::OnTurnEnd, [this] { ++turnEnds; });
    engine.RunFrames(1);
    lm->gameStatus(GameState::PrepareGame);
    engine.RunUntil([&] { return lm->gameStatus() == GameState::Playing; }, 30.f);
  }

  bool Settled() const { return !lm->findMatchesStarted && !lm->DragBlocked(); }

  // Drags the first swap of the search; false when there is none or the press failed.
  bool Move() {
    engine.RunUntil([&] { return !lm->DragBlocked(); }, 5.f);
    auto moves = Quillet::Scripts::System::FindSwapMoves(*lm->field());
    if (moves.empty()) return false;
    const auto& m = moves.front();
    Item* it = lm->field()->GetSquare(m.from.x, m.from.y)->item;
    const platform::Vector3 p = it->transform().position();
    if (lm->PressAt({p.x, p.y}) != it) return false;
    it->SwitchDirection(m.to.x != m.from.x ? platform::Vector3{-1, 0, 0} : platform::Vector3{0, 1, 0});
    it->dragThis = false;
    return true;
  }
};

// Moves come as a player's do: as soon as the field has settled (the turn end follows
// 4 s later while play goes on); after the last move the level runs to its turn end.
void BM_Play30Moves(benchmark::State& state) {
  spdlog::set_level(spdlog::level::off);
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  static const bool registered =
      Quillet::Scripts::TargetScripts::TargetKinds::Register<EndlessTarget>("EndlessTarget");
  (void)registered;
  double gameSeconds = 0, frames = 0;
  int accepted = 0;
  for (auto _ : state) {
    World w;
    for (int m = 0; m < 30 && w.lm->gameStatus() == GameState::Playing; ++m) {
      if (!w.Move()) break;
      w.engine.RunSeconds(0.45f);
      w.engine.RunUntil([&] { return w.Settled() || w.lm->gameStatus() != GameState::Playing; }, 60.f);
      ++accepted;
    }
    const int ends = w.turnEnds;
    w.engine.RunUntil([&] { return w.turnEnds > ends || w.lm->gameStatus() != GameState::Playing; }, 10.f);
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
  spdlog::set_level(spdlog::level::off);
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  static const bool registered =
      Quillet::Scripts::TargetScripts::TargetKinds::Register<EndlessTarget>("EndlessTarget");
  (void)registered;
  World w;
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

}  // namespace

BENCHMARK_MAIN();
