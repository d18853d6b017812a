#pragma once
// A level played headless the way the benchmarks play it: a target that is never reached,
// moves made as soon as the field has settled, each the first swap of the search.
#include "board/FieldBoard.h"
#include "board/Square.h"
#include "game/World.h"
#include "items/Item.h"
#include "level/LevelData.h"
#include "matching/SwapMoves.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "level/SubTargetContainer.h"
#include "level/TargetKinds.h"
#include "turn/LevelManager.h"

#include "BenchFields.h"

#include <spdlog/spdlog.h>

#include <memory>
#include <span>
#include <string>

namespace bench {

// A target that is never reached: the level runs all its moves.
class EndlessTarget : public Quillet::Scripts::TargetScripts::TargetSystem::TargetKind<EndlessTarget> {
 public:
  int GetDestinationCount() override { return 1; }
  int GetDestinationCountSublevel() override { return 1; }
  void InitTarget() override {}
  int CountTarget() override { return 1; }
  int GetCount(const std::string&) override { return 1; }
  int CountTargetSublevel() override { return 1; }
  void FulfillTarget(std::span<Quillet::Scripts::Items::Item* const>) override {}
  void FulfillTarget(std::span<Quillet::Scripts::Blocks::Square* const>) override {}
  void DestroyEvent(platform::GameObject*) override {}
  bool IsTargetReachedSublevel() override { return false; }
  bool IsTotalTargetReached() override { return false; }
};

// Quiet logs, the shipped content and the endless target; once per program.
inline void Prepare() {
  spdlog::set_level(spdlog::level::off);
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  static const bool registered =
      Quillet::Scripts::TargetScripts::TargetKinds::Register<EndlessTarget>("EndlessTarget");
  (void)registered;
}

// A moves level of `moves` moves and five colours on one field.
inline std::shared_ptr<Quillet::Scripts::Level::LevelData> EndlessLevel(Quillet::Scripts::Level::FieldData field,
                                                                        int moves) {
  auto l = std::make_shared<Quillet::Scripts::Level::LevelData>();
  l->target.name = "EndlessTarget";
  l->limit = moves;
  l->colorLimit = 5;
  auto sub = std::make_shared<Quillet::Scripts::TargetScripts::TargetSystem::SubTargetContainer>();
  sub->count = 1;
  l->subTargetsContainers = {sub};
  l->fields = {std::move(field)};
  return l;
}

// A fresh world (the world builder's bare one) with the level started and in play.
struct World {
  using LevelManager = Quillet::Scripts::Core::LevelManager;
  glimmerdale::game::World world;
  platform::Engine& engine = world.engine();
  LevelManager* lm = world.levelManager();
  int turnEnds = 0;
  platform::Subscription<> sub;

  static glimmerdale::game::WorldOptions Options(std::shared_ptr<Quillet::Scripts::Level::LevelData> level) {
    auto o = glimmerdale::game::WorldOptions::Bare();
    o.seed = 42;
    o.levelSource = [level](int) { return level; };
    return o;
  }

  explicit World(std::shared_ptr<Quillet::Scripts::Level::LevelData> level) : world(Options(std::move(level))) {
    sub = platform::Subscription<>(LevelManager::OnTurnEnd, [this] { ++turnEnds; });
    engine.RunFrames(1);
    lm->gameStatus(Quillet::Scripts::GameState::PrepareGame);
    engine.RunUntil([&] { return lm->gameStatus() == Quillet::Scripts::GameState::Playing; }, 30.f);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  bool Playing() const { return lm->gameStatus() == Quillet::Scripts::GameState::Playing; }
  bool Settled() const { return !lm->findMatchesStarted && !lm->DragBlocked(); }

  // Drags the first swap of the search; false when there is none or the press failed.
  bool Move() {
    engine.RunUntil([&] { return !lm->DragBlocked(); }, 5.f);
    auto moves = Quillet::Scripts::System::FindSwapMoves(*lm->field());
    if (moves.empty()) return false;
    const auto& m = moves.front();
    Quillet::Scripts::Items::Item* it = lm->field()->GetSquare(m.from.x, m.from.y)->item;
    const platform::Vector3 p = it->transform().position();
    if (lm->PressAt({p.x, p.y}) != it) return false;
    it->SwitchDirection(m.to.x != m.from.x ? platform::Vector3{-1, 0, 0} : platform::Vector3{0, 1, 0});
    it->dragThis = false;
    return true;
  }

  // A move as a player makes it: the drag, then play until the field has settled (the
  // turn end follows 4 s later while play goes on). A field with no move left is
  // reshuffled instead. False when the level is over or nothing could be done.
  bool PlayMove() {
    if (!Playing()) return false;
    if (!Move()) {
      lm->NoMatches();
      engine.RunUntil([&] { return Playing() && !lm->DragBlocked(); }, 10.f);
      if (!Move()) return false;
    }
    engine.RunSeconds(0.45f);
    engine.RunUntil([&] { return Settled() || !Playing(); }, 60.f);
    return true;
  }
};

}  // namespace bench
