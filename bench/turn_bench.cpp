// A 30-move level played headless: the level start, then 30 drags (each the first swap,
// in field order, that makes a line), every turn stepped until it has settled. Reports
// game seconds simulated per wall second.
#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "items/ObjectPooler.h"
#include "level/LevelData.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "targets/SubTargetContainer.h"
#include "targets/TargetKinds.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <optional>

namespace {

using Quillet::Scripts::GameState;
using Quillet::Scripts::SquareTypes;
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
  Quillet::Scripts::Level::FieldData f;
  f.maxRows = f.maxCols = 9;
  f.levelSquares.assign(81, {});
  for (int i = 0; i < 81; ++i) {
    auto& c = f.levelSquares[size_t(i)];
    c.block = SquareTypes::EmptySquare;
    c.direction = {0, -1};
    c.enterSquare = i < 9;
    c.position = {i % 9, i / 9};
  }
  l->fields = {f};
  return l;
}

int ColourAt(const FieldBoard& f, int c, int r) {
  const Square* s = f.GetSquare(c, r);
  return s && s->item && s->item->Combinable && s->item->colorableComponent ? s->item->color() : -1;
}

bool LineThrough(const FieldBoard& f, int c, int r, int colour, int swapC, int swapR, int otherColour) {
  auto at = [&](int cc, int rr) { return cc == swapC && rr == swapR ? otherColour : ColourAt(f, cc, rr); };
  if (colour < 0) return false;
  int h = 1, v = 1;
  for (int d = 1; at(c - d, r) == colour; ++d) ++h;
  for (int d = 1; at(c + d, r) == colour; ++d) ++h;
  for (int d = 1; at(c, r - d) == colour; ++d) ++v;
  for (int d = 1; at(c, r + d) == colour; ++d) ++v;
  return h >= 3 || v >= 3;
}

// The first swap to the right or downward that makes a line: (col, row, right?).
std::optional<std::tuple<int, int, bool>> FindMove(const FieldBoard& f) {
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c)
      for (bool right : {true, false}) {
        const int c2 = right ? c + 1 : c, r2 = right ? r : r + 1;
        const int a = ColourAt(f, c, r), b = ColourAt(f, c2, r2);
        if (a < 0 || b < 0 || a == b) continue;
        // a moves to (c2, r2), b to (c, r).
        if (LineThrough(f, c2, r2, a, c, r, b) || LineThrough(f, c, r, b, c2, r2, a)) return std::tuple{c, r, right};
      }
  return std::nullopt;
}

void BM_Play30Moves(benchmark::State& state) {
  spdlog::set_level(spdlog::level::off);
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  static const bool registered =
      Quillet::Scripts::TargetScripts::TargetKinds::Register<EndlessTarget>("EndlessTarget");
  (void)registered;
  double gameSeconds = 0;
  int accepted = 0;
  for (auto _ : state) {
    platform::Engine engine;
    platform::Random::InitState(42);
    LevelManager::Score = 0;
    engine.scene().CreateObject("Pooler")->AddComponent<Quillet::Scripts::Items::ObjectPooler>();
    platform::GameObject* cam = engine.scene().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<platform::Camera>();
    LevelManager* lm = engine.scene().CreateObject("LevelManager")->AddComponent<LevelManager>();
    int turnEnds = 0;
    platform::Subscription<> sub(LevelManager::OnTurnEnd, [&] { ++turnEnds; });
    engine.RunFrames(1);
    auto level = Level30();
    LevelManager::LevelSource = [level](int) { return level; };
    lm->gameStatus(GameState::PrepareGame);
    engine.RunUntil([&] { return lm->gameStatus() == GameState::Playing; }, 30.f);
    for (int m = 0; m < 30 && lm->gameStatus() == GameState::Playing; ++m) {
      engine.RunUntil([&] { return !lm->DragBlocked(); }, 5.f);
      auto move = FindMove(*lm->field());
      if (!move) break;
      auto [c, r, right] = *move;
      Item* it = lm->field()->GetSquare(c, r)->item;
      const platform::Vector3 p = it->transform().position();
      if (lm->PressAt({p.x, p.y}) != it) break;
      const int ends = turnEnds;
      it->SwitchDirection(right ? platform::Vector3{-1, 0, 0} : platform::Vector3{0, 1, 0});
      it->dragThis = false;
      engine.RunUntil([&] { return turnEnds > ends || lm->gameStatus() != GameState::Playing; }, 60.f);
      ++accepted;
    }
    gameSeconds += engine.time().time;
    LevelManager::LevelSource = nullptr;
  }
  state.counters["game_s_per_wall_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["moves"] = benchmark::Counter(double(accepted), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Play30Moves)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
