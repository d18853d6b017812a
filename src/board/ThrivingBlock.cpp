#include "board/ThrivingBlock.h"

#include "items/Item.h"
#include "turn/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Template.h"

namespace Quillet::Scripts::Blocks {

bool ThrivingBlock::blockCreated = false;
platform::Ref<Core::LevelManager> ThrivingBlock::claimHolder_;

void ThrivingBlock::OnEnable() {
  Square::OnEnable();
  if (!turnEndToken_) turnEndToken_ = Core::LevelManager::OnTurnEnd.Subscribe([this] { OnTurnEnd(); });
}

void ThrivingBlock::OnDisable() {
  StopListening();
  if (auto* lm = Core::LevelManager::THIS.get()) lm->thrivingBlockDestroyed = true;
}

void ThrivingBlock::OnDestroy() {
  StopListening();
  Square::OnDestroy();
}

void ThrivingBlock::StopListening() {
  if (turnEndToken_) Core::LevelManager::OnTurnEnd.Unsubscribe(turnEndToken_);
  turnEndToken_ = 0;
}

Square* ThrivingBlock::Cell() {
  if (mainSquqre) return mainSquqre;
  if (platform::Transform* parent = transform().parent())
    if (auto* cell = parent->gameObject().GetComponent<Square>(); cell && cell != this) return cell;
  return this;
}

void ThrivingBlock::OnTurnEnd() {
  Core::LevelManager* lm = Core::LevelManager::THIS.get();
  if (!lm || !IsAlive()) return;
  // A block handles at most one turn end per move.
  if (lm->moveID == lastMoveID) return;
  lastMoveID = lm->moveID;
  if (blockCreated && !claimHolder_) blockCreated = false;
  if (lm->thrivingBlockDestroyed || blockCreated) return;
  // This block claims the turn, whether or not it finds a cell to grow into. The claim
  // is released by the level controller, which outlives any block.
  blockCreated = true;
  claimHolder_ = lm;
  lm->Invoke([] { blockCreated = false; }, kClaimSeconds);
  lm->thrivingBlockDestroyed = false;
  Square* cell = Cell();
  if (!cell) return;
  for (Square* n : cell->GetAllNeghborsCross()) {
    if (!n->GetSubSquare()->canMoveIn || n->type != SquareTypes::EmptySquare) continue;
    Items::Item* item = n->item;
    if (!item || !item->IsAlive() || item->currentType != ItemsTypes::NONE) continue;
    n->CreateObstacle(SquareTypes::ThrivingBlock, 1);
    // The item is removed outright: no score, no animation, no report, not pooled.
    n->PlaceItem(nullptr);
    item->square = nullptr;
    platform::Destroy(&item->gameObject());
    return;
  }
}

}  // namespace Quillet::Scripts::Blocks
