#include "items/ItemMarmalade.h"

#include "board/Square.h"
#include "items/ItemTurnLink.h"
#include "items/MarmaladeFly.h"
#include "level/LevelData.h"
#include "turn/LevelManager.h"

namespace Quillet::Scripts::Items {

ItemMarmalade::ItemMarmalade() : ItemKind(ItemsTypes::MARMALADE) {}

void ItemMarmalade::Awake() {
  ItemKind::Awake();
  marmalades.clear();
  for (MarmaladeFly* fly : gameObject().GetComponentsInChildren<MarmaladeFly>(true)) marmalades.emplace_back(fly);
}

void ItemMarmalade::OnDisable() {
  // Hidden by a reshuffle, it stays on its cell: a cell let go here would take a new item
  // and the marmalade would come back over it, on a cell that no longer names it.
  if (Hidden()) return;
  if (square && square->item == this) square->SetItem(nullptr);
}

// Undoes what a launch leaves behind, the hidden picture and the switched-off flies, so the same
// object can be used again.
void ItemMarmalade::InitItem() {
  destroyStarted = false;
  noMarmaladeLaunch = false;
  for (auto& fly : marmalades)
    if (fly) fly->gameObject().SetActive(true);
  if (platform::Transform* pic = transform().Find("Sprite")) pic->gameObject().SetActive(true);
  ItemKind::InitItem();
}

void ItemMarmalade::Check(Item* item1, Item* item2) {
  if (item2 && item2->currentType == ItemsTypes::MULTICOLOR) item2->Check(item2, item1);
  else if (item2 && item2->currentType != ItemsTypes::NONE) Destroy(item1, item2);
  // A plain partner fires nothing: the swap stands only through its match.
  turn::FindMatches();
}

void ItemMarmalade::Destroy(Item* item1, Item* item2) {
  // In a wire block only the wire is hit; the marmalade stays.
  if (square && square->type == SquareTypes::WireBlock) {
    square->DestroyBlock(true);
    return;
  }
  Item* self = item1 ? item1 : this;
  self->destroying = true;
  const ItemsTypes t2 = item2 ? item2->currentType : ItemsTypes::NONE;
  if (!noMarmaladeLaunch && !destroyStarted) {
    // Set before the launch, so that a second Destroy while the flies are out launches nothing.
    destroyStarted = true;
    CreateMarmalade(t2);
  }
  if (t2 == ItemsTypes::MARMALADE) {
    // Passing no partner stops the two marmalades from destroying each other in an endless round.
    if (auto* other = item2->GetComponent<ItemMarmalade>()) other->Destroy(item2, nullptr);   // its own flies
  } else if (item2 && item2->Combinable) {
    item2->DestroyItem(false, true, nullptr, false);
  } else if (t2 == ItemsTypes::MULTICOLOR) {
    item2->DestroyBehaviour();
  } else if (noMarmaladeLaunch) {
    // Without flies there is no WaitForReachTarget to remove the item, so it leaves at once.
    DestroyBehaviour();
  }
  if (square) square->DestroyBlock(true);
}

void ItemMarmalade::CreateMarmalade(ItemsTypes itemsType) {
  Core::LevelManager* lm = turn::Controller();
  const Item* switched = lm ? lm->lastSwitchedItem.get() : nullptr;
  const bool onJelly = (square && square->type == SquareTypes::JellyBlock) ||
                       (switched && switched->square && switched->square->type == SquareTypes::JellyBlock);
  for (auto& ref : marmalades) {
    MarmaladeFly* fly = ref.get();
    if (!fly) continue;
    fly->targets = itemForEditor ? itemForEditor->TargetMarmaladePositions : std::vector<platform::Vector2Int>{};
    // For the three kinds excluded here the fly keeps whatever nextItemType it had.
    if (itemsType != ItemsTypes::MULTICOLOR && itemsType != ItemsTypes::MARMALADE && itemsType != ItemsTypes::INGREDIENT)
      fly->nextItemType = itemsType;
    fly->setJelly = onJelly;
    fly->SetDirection({});
    fly->StartFly();
  }
  // The marmalade bursts into its flies; its cell stays taken until they have all landed.
  if (platform::Transform* pic = transform().Find("Sprite")) pic->gameObject().SetActive(false);
  // Started after the flies: with none active the wait would end immediately.
  StartRoutine(WaitForReachTarget(), "WaitForReachTarget");
}

platform::Routine ItemMarmalade::WaitForReachTarget() {
  platform::Ref<ItemMarmalade> self(this);
  // A fly counts as landed once its object is inactive or gone. The lambda holds its own
  // reference, so the wait also ends if the marmalade itself disappears.
  co_await platform::While{[self] {
    if (!self) return false;
    for (const auto& fly : self->marmalades)
      if (fly && fly->gameObject().activeSelf()) return true;
    return false;
  }};
  if (self) DestroyBehaviour();
}

}  // namespace Quillet::Scripts::Items
