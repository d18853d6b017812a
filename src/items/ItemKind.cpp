#include "items/ItemKind.h"

#include "level/LevelManager.h"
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

void ItemKind::Destroy(Item*, Item*) { DestroyItemImmediately(); }

void ItemKind::SetOrder(int order) {
  auto* r = GetComponent<platform::SpriteRenderer>();
  if (!r) r = GetSpriteRenderer();
  if (r) r->sortingOrder = order;
}

Item* ItemKind::GetParentItem() const { return GetComponentInParent<Item>(); }

bool ItemKind::IsStaticOnStartUnlessPlaying() const {
  return Core::LevelManager::GetGameStatus() == GameState::Playing ? false : StaticOnStart;
}

}  // namespace Quillet::Scripts::Items
