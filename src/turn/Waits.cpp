/*
 * Holds the conditions that turn routines suspend on, polled through KeepWaiting. The list-based
 * waits collect references when made and test those at each check, so later arrivals do not
 * prolong them, except in WaitWhileFallSide, which rebuilds its list. The others let a callback
 * set a shared flag. Checking is not always a plain query: WaitWhileDestroying can restart
 * destructions, and WaitWhileFallSide creates items.
 */
#include "turn/Waits.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "targets/AnimateItems.h"
#include "turn/DestroyingPipeline.h"
#include "turn/LevelManager.h"
#include "platform/Engine.h"

#include <algorithm>

namespace Quillet::Scripts::System {

using Core::LevelManager;
using platform::Ref;

namespace {
Level::FieldBoard* CurrentField() {
  LevelManager* lm = LevelManager::THIS.get();
  return lm ? lm->field() : nullptr;
}

std::vector<Ref<Item>> FieldItems() {
  std::vector<Ref<Item>> out;
  if (Level::FieldBoard* f = CurrentField())
    for (Item* it : f->GetItems()) out.emplace_back(it);
  return out;
}

bool Live(const Ref<Item>& r) { return r && r->gameObject().activeInHierarchy(); }
}  // namespace

WaitWhileDestroyPipeline::WaitWhileDestroyPipeline(const std::vector<Item*>& destroyItems, Delays delays) {
  // The callback holds its own share of the flag, so it can fire even after this wait object is
  // gone. Without a pipeline the flag is set at once, and the routine does not hang.
  auto finished = currentDestroyFinished;
  if (Items::DestroyingPipeline* p = Items::DestroyingPipeline::Get())
    p->DestroyItems(destroyItems, std::move(delays), [finished] { *finished = true; });
  else
    *finished = true;
}

WaitWhileDestroying::WaitWhileDestroying() : startTime(platform::Time::time()), items(FieldItems()) {}

bool WaitWhileDestroying::KeepWaiting() {
  if (platform::Time::time() - startTime > 1.f) {
    for (auto& r : items)
      if (Live(r) && r->destroying) {
        // A destruction that never finished: start it once more.
        r->destroying = false;
        r->DestroyItem(false, true, nullptr, false);
      }
  }
  // Dead entries go first, because the test below reads destroying without checking the reference.
  std::erase_if(items, [](const Ref<Item>& r) { return !Live(r); });
  return std::any_of(items.begin(), items.end(), [](const Ref<Item>& r) { return r->destroying; });
}

WaitWhileFall::WaitWhileFall() : items(FieldItems()) {}

bool WaitWhileFall::KeepWaiting() const {
  return std::any_of(items.begin(), items.end(), [](const Ref<Item>& r) { return Live(r) && r->falling; });
}

WaitWhileFallSide::WaitWhileFallSide() { SideFallPass(); }

// Items without a square are left out, as the sort reads their square. The stable sort keeps the
// field's order among equal orderInSequence values, and items already falling, being destroyed or
// just created are not asked to move.
void WaitWhileFallSide::SideFallPass() {
  items.clear();
  Level::FieldBoard* f = CurrentField();
  if (!f) return;
  std::vector<Item*> list;
  for (Item* it : f->GetItems())
    if (it->square) list.push_back(it);
  std::stable_sort(list.begin(), list.end(),
                   [](Item* a, Item* b) { return a->square->orderInSequence < b->square->orderInSequence; });
  for (Item* it : list) items.emplace_back(it);
  for (auto& r : items)
    if (Live(r) && !r->destroying && !r->falling && !r->justCreatedItem) r->CheckNearEmptySquares();
}

bool WaitWhileFallSide::KeepWaiting() {
  const bool anyFalling =
      std::any_of(items.begin(), items.end(), [](const Ref<Item>& r) { return Live(r) && r->falling; });
  // Tested before the entry cells are filled: once nothing in the list falls, the wait ends even
  // if an entry cell is free.
  if (!anyFalling) return false;
  Level::FieldBoard* f = CurrentField();
  if (!f) return false;
  bool generated = false;
  for (Blocks::Square* sq : f->squaresArray)
    if (sq && sq->isEnterPoint && sq->IsFree() && !sq->item) {
      sq->GenItem(true, ItemsTypes::NONE, -1);
      generated = true;
    }
  // New items are not in the list yet; the pass takes them in, so that later checks see their
  // falls.
  if (generated) SideFallPass();
  return true;
}

WaitWhileCollect::WaitWhileCollect() : items(AnimateItems::Flights()) {}

// Flights launched after construction are not in the list and do not hold the routine up.
bool WaitWhileCollect::KeepWaiting() const {
  return std::any_of(items.begin(), items.end(), [](const Ref<platform::GameObject>& r) { return bool(r); });
}

bool WaitForListNull::KeepWaiting() const {
  return std::any_of(items.begin(), items.end(), [](const Ref<platform::GameObject>& r) { return bool(r); });
}

WaitForNextMove::WaitForNextMove() {
  // The handler captures the shared flag instead of this object, so it stays valid if the wait is
  // moved or destroyed before the event.
  auto flag = nextMove;
  token_ = LevelManager::OnTurnEnd.Subscribe([flag] { *flag = true; });
  subscribed_ = true;
}

bool WaitForNextMove::KeepWaiting() {
  if (!*nextMove) return true;
  // Unsubscribing waits for the first check after the event, and subscribed_ keeps further checks
  // from doing it twice.
  if (subscribed_) LevelManager::OnTurnEnd.Unsubscribe(token_);
  subscribed_ = false;
  return false;
}

WaitForSubLevelChange::WaitForSubLevelChange() {
  auto flag = nextMove;
  token_ = LevelManager::OnSublevelChanged.Subscribe([flag] { *flag = true; });
  subscribed_ = true;
}

// Works as in WaitForNextMove: the flag stays set, so once over, every further check returns
// false.
bool WaitForSubLevelChange::KeepWaiting() {
  if (!*nextMove) return true;
  if (subscribed_) LevelManager::OnSublevelChanged.Unsubscribe(token_);
  subscribed_ = false;
  return false;
}

}  // namespace Quillet::Scripts::System
