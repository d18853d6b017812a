/*
 * Supplies the default behaviour that concrete kinds inherit: settings, removal, drawing order and
 * swap handling. A swap reaches a kind's Check, which can settle the pair here or pass it to the
 * partner.
 */
#include "items/ItemKind.h"

#include "turn/LevelManager.h"
#include "platform/Render.h"

namespace Quillet::Scripts::Items {

ItemKind::ItemKind(ItemsTypes kind) {
  currentType = kind;
  debugType = kind;
  scoreForItem = 10;
}

void ItemKind::Configure(platform::Settings& s) {
  Item::Configure(s);
  s.Read("ActivateByExplosion", ActivateByExplosion);
  s.Read("StaticOnStart", StaticOnStart);
}

// A kind without an explosion of its own just leaves the field.
void ItemKind::Destroy(Item*, Item*) { DestroyBehaviour(); }

// The renderer on the item's own object comes first; the one from GetSpriteRenderer is a fallback,
// and with neither nothing happens.
void ItemKind::SetOrder(int order) {
  auto* r = GetComponent<platform::SpriteRenderer>();
  if (!r) r = GetSpriteRenderer();
  if (r) r->sortingOrder = order;
}

Item* ItemKind::GetParentItem() const { return GetComponentInParent<Item>(); }

void ItemKind::ResolveBonusPair(Item* item1, Item* item2) {
  if (!item1 || !item2) return;
  auto isBonus = [](const Item* i) {
    const int k = int(i->currentType);
    // Compares enum positions, so every kind placed from MULTICOLOR to HORIZONTAL_STRIPED counts
    // as a bonus; inserting a kind between them changes swaps.
    return k >= int(ItemsTypes::MULTICOLOR) && k <= int(ItemsTypes::HORIZONTAL_STRIPED);
  };
  if (isBonus(item1) && isBonus(item2)) {
    item1->DestroyItem(true, true, item2, false);
    item2->DestroyItem(true, true, item1, false);
  } else if (item1->currentType == ItemsTypes::MULTICOLOR && item2->Combinable &&
             (item2->currentType == ItemsTypes::NONE || item2->currentType == ItemsTypes::Monster)) {
    item1->DestroyItem(true, true, item2, false);
  }
}

// The partner gets itself as first argument. Excluding this keeps an item from calling its own
// Check without end.
void ItemKind::ForwardToBonusPartner(Item* item1, Item* item2) {
  if (item2 && item2 != this && item2->currentType != ItemsTypes::NONE) item2->Check(item2, item1);
}

bool ItemKind::IsStaticOnStartUnlessPlaying() const {
  return Core::LevelManager::GetGameStatus() == GameState::Playing ? false : StaticOnStart;
}

}  // namespace Quillet::Scripts::Items
