/*
 * Counts what block targets need and collects blocks towards them. The counting functions read
 * either the live boards through LevelManager or the level's stored records through LevelData, and
 * fall back to 0, -1 or null when their source does not exist. CollectBlocks raises the target's
 * amount at once and starts one AnimateItems flight per block, whose landing lowers the matching
 * sub-target's count.
 */
#include "targets/BlockTarget.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "level/LevelData.h"
#include "turn/LevelManager.h"
#include "platform/Render.h"
#include "targets/AnimateItems.h"
#include "targets/TargetGUI.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace Quillet::Scripts::TargetScripts::BlockCounts {

Level::FieldBoard* CurrentField() {
  const Core::LevelManager* lm = Core::LevelManager::THIS.get();
  return lm ? lm->field() : nullptr;
}

// Gives -1 both when there is no level manager and when its current field is not in the list.
int CurrentFieldIndex() {
  const Core::LevelManager* lm = Core::LevelManager::THIS.get();
  if (!lm) return -1;
  const auto& boards = lm->fieldBoards;
  const auto it = std::find(boards.begin(), boards.end(), lm->field());
  return it == boards.end() ? -1 : int(it - boards.begin());
}

// Adds up every board of the level, not just the current one.
int TargetedBlocks() {
  const Core::LevelManager* lm = Core::LevelManager::THIS.get();
  if (!lm) return 0;
  int n = 0;
  for (const Level::FieldBoard* f : lm->fieldBoards)
    if (f) n += int(f->GetTargetObjects().size());
  return n;
}

int LayersOnCurrentField(std::string_view kind) {
  const Level::FieldBoard* f = CurrentField();
  return f ? f->CountSquaresByType(kind) : 0;
}

// Tests the level's stored cells, not the squares on the live boards.
int CountRecords(const std::function<bool(const Level::SquareBlocks&)>& pred) {
  const auto& level = Level::LevelData::THIS;
  if (!level) return 0;
  int n = 0;
  for (const auto& field : level->fields)
    for (const auto& cell : field.levelSquares)
      if (pred(cell)) ++n;
  return n;
}

void SetFirstCount(TargetSystem::Target& target, int count) {
  if (!target.subTargetContainers.empty() && target.subTargetContainers.front())
    target.subTargetContainers.front()->SetCount(count);
}

namespace {

std::shared_ptr<TargetSystem::SubTargetContainer> SubTargetFor(const TargetSystem::Target& target,
                                                               const std::string& kindName) {
  for (const auto& sub : target.subTargetContainers) {
    if (!sub || !sub->targetTemplate) continue;
    const std::string& name = sub->targetTemplate->name();
    // An empty name would be found in any kind, so it is skipped. The first template whose name
    // occurs inside kindName wins, so the order of the containers matters when several fit.
    if (!name.empty() && kindName.find(name) != std::string::npos) return sub;
  }
  return nullptr;
}

}  // namespace

void CollectBlocks(TargetSystem::Target& target, std::span<Blocks::Square* const> squares, SquareTypes kind,
                   FlightFrom from) {
  const auto& level = Level::LevelData::THIS;
  const platform::Vector2 destination =
      TargetSystem::TargetGUI::GetTargetGUIPosition(level ? level->target.name : std::string());
  for (Blocks::Square* square : squares) {
    if (!square || !square->IsAlive() || square->type != kind) continue;
    const std::string kindName = ToString(square->type);
    // The flight lands later, when the container may already be gone; a weak pointer lets the
    // callback do nothing then instead of keeping it alive. It does nothing either when no
    // sub-target matched.
    std::weak_ptr<TargetSystem::SubTargetContainer> sub = SubTargetFor(target, kindName);
    // The amount goes up at launch, while the sub-target's count drops only on landing, so the two
    // differ while blocks are in the air.
    target.amount += 1;
    auto landed = [sub] {
      if (auto s = sub.lock()) s->changeCount(-1);
    };
    Blocks::Square* top = square->GetSubSquare();
    if (from == FlightFrom::TopLayer) {
      const platform::Vector3 scale = top->transform().localScale();
      System::AnimateItems::InitAnimation(&top->gameObject(), destination, {scale.x, scale.y}, landed);
      continue;
    }
    // Here the flight starts at the square itself and takes its scale from the first sub-square,
    // or from the square when it has none, but shows the sprite of the top one. If that has no
    // renderer, sprite stays unset and InitAnimation picks the picture from the square.
    const Blocks::Square* bottom = square->subSquares.empty() ? square : square->subSquares.front();
    const platform::Vector3 scale = bottom->transform().localScale();
    std::optional<std::string> sprite;
    if (auto* r = top->GetComponentInChildren<platform::SpriteRenderer>(true)) sprite = r->sprite;
    System::AnimateItems::InitAnimation(&square->gameObject(), destination, {scale.x, scale.y}, landed, sprite);
  }
}

}  // namespace Quillet::Scripts::TargetScripts::BlockCounts
