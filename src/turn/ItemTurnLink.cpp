/*
 * Forwards calls to the turn controller, the level's target and the sound player. Functions that
 * need the controller look it up through Controller on each call and store nothing here. Without
 * one, commands do nothing and questions return a default, but DestroyThroughPipeline destroys the
 * items itself.
 */
#include "items/ItemTurnLink.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/GameBlocker.h"
#include "items/Item.h"
#include "turn/DestroyingPipeline.h"
#include "level/LevelData.h"
#include "turn/LevelManager.h"
#include "turn/Waits.h"
#include "platform/Audio.h"
#include "platform/DebugLogKeeper.h"

#include <algorithm>
#include "level/Target.h"

namespace Quillet::Scripts::Items::turn {

using Core::LevelManager;
using System::WaitWhileDestroyPipeline;

LevelManager* Controller() { return LevelManager::THIS.get(); }

GameState State() { return LevelManager::GetGameStatus(); }

// A call while a turn loop runs starts no second one: the controller only notes that it must look
// again.
void FindMatches() {
  if (LevelManager* lm = Controller()) lm->FindMatches();
}

// Passing true also starts a timer in a started controller: after 3 s the block is lifted, unless
// moveID has changed since.
void SetDragBlocked(bool value) {
  if (LevelManager* lm = Controller()) lm->DragBlocked(value);
}

bool DragBlocked() {
  LevelManager* lm = Controller();
  return lm && lm->dragBlocked;
}

bool FreeMoveActive() {
  LevelManager* lm = Controller();
  if (!lm) return false;
  return lm->ActivatedBoost() == BoostType::FreeMove;
}

// With 10 moves left and moveID 4, a consumed move gives 9 and 5; with a free move armed the limit
// stays 10 and moveID still becomes 5.
void CountMove(bool consumeMove) {
  LevelManager* lm = Controller();
  if (!lm) return;
  if (FreeMoveActive()) {
    lm->ActivatedBoost(BoostType::None);  // the armed free move is used up instead of a move
  } else if (consumeMove && lm->levelData && lm->levelData->limitType == LIMIT::MOVES) {
    lm->levelData->limit -= 1;
  }
  // A new id keeps the release timer of an earlier drag block from lifting a block set after this
  // move.
  if (consumeMove) lm->moveID += 1;
  // The tutorial's swap stood: play goes on (the tutorial controller takes its hand away).
  if (lm->gameStatus() == GameState::Tutorial) lm->gameStatus(GameState::Playing);
}

void ClearMonsterActionState() {
  if (LevelManager* lm = Controller()) lm->ClearMonsterActionState();
}

void CheckStars() {
  if (LevelManager* lm = Controller()) lm->CheckStars();
}

float FallSpeed(float t) {
  LevelManager* lm = Controller();
  if (!lm || lm->fallingCurve.empty()) return 5.f;  // no authored curve: a steady fall
  return lm->fallingCurve.Evaluate(t);
}

bool StopFall() {
  LevelManager* lm = Controller();
  return lm && lm->StopFall();
}

// A null item makes any blocker count; otherwise blockers on the item's own object are passed
// over, so it does not hold itself up.
bool StopFallByOthers(const Item* item) {
  LevelManager* lm = Controller();
  if (!lm) return false;
  return std::any_of(lm->_stopFall.begin(), lm->_stopFall.end(),
                     [item](const GameBlocker* b) { return b && (!item || &b->gameObject() != &item->gameObject()); });
}

float WaitAfterFall() {
  LevelManager* lm = Controller();
  return lm ? lm->waitAfterFall : 0.02f;
}

std::function<bool()> DestroyThroughPipeline(const std::vector<Item*>& items) {
  // The controller is tested first, so that without one Get is not called and makes no pipeline.
  if (!Controller() || !DestroyingPipeline::Get()) {
    for (Item* it : items)
      if (it) it->DestroyItem(true, true, nullptr, false);
    return [] { return true; };
  }
  // Shared, because copies of the returned function must poll the same wait; the function answers
  // true once that wait is over.
  auto wait = std::make_shared<WaitWhileDestroyPipeline>(items);
  return [wait] { return !wait->KeepWaiting(); };
}

void ReportItems(std::span<Item* const> items) {
  LevelManager* lm = Controller();
  if (lm && lm->levelData && lm->levelData->targetObject) lm->levelData->targetObject->CheckItems(items);
}

void ReportSquares(std::span<Blocks::Square* const> squares) {
  LevelManager* lm = Controller();
  if (lm && lm->levelData && lm->levelData->targetObject) lm->levelData->targetObject->CheckSquares(squares);
}

void CheckTargetItemsAfterDestroy() {
  LevelManager* lm = Controller();
  if (lm && lm->levelData && lm->levelData->targetObject) lm->levelData->targetObject->CheckTargetItemsAfterDestroy();
}

bool DebugFalling() {
  LevelManager* lm = Controller();
  return lm && lm->DebugSettings.FallingLog;
}
bool DebugDestroy() {
  LevelManager* lm = Controller();
  return lm && lm->DebugSettings.DestroyLog;
}
bool DebugBonus() {
  LevelManager* lm = Controller();
  return lm && lm->DebugSettings.BonusCombinesShowLog;
}

void PlaySound(std::string_view clip) {
  if (auto* sb = platform::SoundBase::Instance.get()) sb->PlayOneShot(clip);
}
void PlayLimitSound(std::string_view clip) {
  if (auto* sb = platform::SoundBase::Instance.get()) sb->PlayLimitSound(clip);
}
void PlayRandomSound(std::string_view group) {
  auto* sb = platform::SoundBase::Instance.get();
  if (!sb) return;
  // A name that is no known group is played as a single clip.
  if (sb->groups.find(group) != sb->groups.end()) sb->PlayRandom(group);
  else sb->PlayOneShot(group);
}

}  // namespace Quillet::Scripts::Items::turn
