#pragma once
// A level played headless through the real level start: the controller starts on the
// map, an inline record (fields drawn as rows of cell tokens, see tests/board/BoardFixture.h)
// is handed to it through LevelManager::LevelSource, the level-start state builds the
// fields, the camera moves, play begins. Moves are drags started by a press on the item
// (through its collider) and a drag vector, as the touch handling does.
#include "../board/BoardFixture.h"

#include "game/World.h"
#include "turn/LevelManager.h"
#include "menus/MenuReference.h"
#include "platform/PlayerPrefs.h"
#include "level/SubTargetContainer.h"
#include "level/TargetKinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace turn_test {

using namespace board_test;  // NOLINT: the board vocabulary
using Quillet::Scripts::BoostType;
using Quillet::Scripts::Menus::MenuReference;
using Quillet::Scripts::TargetScripts::TargetSystem::SubTargetContainer;

// A target the test steers: `remaining` goes down by one per destroyed item reported to
// it; the current field's part is reached when `fieldReached` says so (or the whole is).
class TurnTarget : public Quillet::Scripts::TargetScripts::TargetSystem::TargetKind<TurnTarget> {
 public:
  static int& remaining() { static int r = 0; return r; }
  static bool& fieldReached() { static bool f = false; return f; }
  int GetDestinationCount() override { return remaining(); }
  int GetDestinationCountSublevel() override { return remaining(); }
  void InitTarget() override {}
  int CountTarget() override { return remaining(); }
  int GetCount(const std::string&) override { return remaining(); }
  int CountTargetSublevel() override { return remaining(); }
  void FulfillTarget(std::span<Item* const> items) override {
    remaining() = std::max(0, remaining() - int(items.size()));
  }
  void FulfillTarget(std::span<Square* const>) override {}
  void DestroyEvent(platform::GameObject*) override {}
  bool IsTargetReachedSublevel() override { return fieldReached() || remaining() < 1; }
  bool IsTotalTargetReached() override { return remaining() < 1; }
};

enum class Dir { Left, Right, Up, Down };

// Drag start minus pointer: the vector points against the finger.
inline platform::Vector3 DragVector(Dir d) {
  switch (d) {
    case Dir::Left: return {1, 0, 0};
    case Dir::Right: return {-1, 0, 0};
    case Dir::Up: return {0, -1, 0};
    case Dir::Down: return {0, 1, 0};
  }
  return {};
}

class TurnWorld {
 public:
  glimmerdale::game::World world;
  platform::Engine& engine;
  LevelManager* lm = nullptr;
  ObjectPooler* pool = nullptr;
  platform::Camera* camera = nullptr;
  std::shared_ptr<LevelData> stored = std::make_shared<LevelData>();
  int turnEnds = 0;
  platform::Subscription<> turnEndSub;

  // The record is handed to the level start through the world's level source.
  // hints: with the possible-move search (which the tutorial asks for its move).
  explicit TurnWorld(uint64_t seed = 7, bool hints = false)
      : world(Options(seed, stored, hints)), engine(world.engine()) {
    static const bool registered = Quillet::Scripts::TargetScripts::TargetKinds::Register<TurnTarget>("TurnTarget");
    (void)registered;
    platform::PlayerPrefs::DeleteAll();
    LevelManager::NoPossibleMove = nullptr;
    TurnTarget::remaining() = 100;
    TurnTarget::fieldReached() = false;
    stored->target.name = "TurnTarget";
    stored->colorLimit = 5;
    stored->limit = 20;
    stored->star1 = 30;
    stored->star2 = 60;
    stored->star3 = 90;
    auto sub = std::make_shared<SubTargetContainer>();
    sub->count = 100;
    stored->subTargetsContainers = {sub};
    pool = world.pool();
    camera = world.camera();
    lm = world.levelManager();
    turnEndSub = platform::Subscription<>(LevelManager::OnTurnEnd, [this] { ++turnEnds; });
    engine.RunFrames(1);
  }

  static glimmerdale::game::WorldOptions Options(uint64_t seed, std::shared_ptr<LevelData>& stored, bool hints) {
    platform::Resources::SetRoot(GD_CONTENT_DIR);
    auto o = glimmerdale::game::WorldOptions::Bare();
    o.possibleMoves = hints;
    o.seed = seed;
    o.levelSource = [&stored](int) { return stored; };
    return o;
  }

  // Adds a field drawn as rows (colour digits make item presets).
  void Field(const std::vector<std::string>& rows) { stored->fields.push_back(MakeField(rows)); }

  // Starts the level through the level-start state; true once it is Playing.
  bool Start(int level = 3) {
    platform::PlayerPrefs::SetInt("OpenLevel", level);
    lm->gameStatus(GameState::PrepareGame);
    return engine.RunUntil([this] { return lm->gameStatus() == GameState::Playing; }, 20.f);
  }

  FieldBoard* field() const { return lm->field(); }
  Item* At(int col, int row) const {
    Square* s = field() ? field()->GetSquare(col, row) : nullptr;
    return s ? s->item : nullptr;
  }

  // Presses the item at (col, row) and drags it toward `d`. False when the press found no
  // item that may be dragged.
  bool Drag(int col, int row, Dir d) {
    Item* it = At(col, row);
    if (!it) return false;
    const platform::Vector3 p = it->transform().position();
    Item* pressed = lm->PressAt({p.x, p.y});
    if (pressed != it || !it->dragThis) return false;
    it->SwitchDirection(DragVector(d));
    return true;
  }

  // One move, stepped until it has settled: refused and moved back, or accepted and the
  // turn ended (OnTurnEnd), or play left Playing. Returns whether it was accepted.
  bool Move(int col, int row, Dir d, float maxSeconds = 30.f) {
    lm->lastDraggedItem.reset();
    const int swapsBefore = lm->acceptedSwaps;
    const int ends = turnEnds;
    if (!Drag(col, row, d)) return false;
    engine.RunSeconds(0.45f);
    const bool accepted = lm->acceptedSwaps > swapsBefore;
    if (!accepted) {
      engine.RunUntil([this] { return !lm->DragBlocked(); }, 2.f);
      return false;
    }
    engine.RunUntil([&] { return turnEnds > ends || lm->gameStatus() != GameState::Playing; }, maxSeconds);
    return true;
  }

  bool RunUntilState(GameState s, float seconds = 20.f) {
    return engine.RunUntil([&] { return lm->gameStatus() == s; }, seconds);
  }
};

}  // namespace turn_test
