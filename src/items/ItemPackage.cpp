/*
 * Hands a package's destruction to ItemDestroyAnimation and sorts out its swaps. Destroy puts a
 * fall blocker on this item and the explosion on the package passed as item1, or on itself. Check
 * lets striped, multicolour and marmalade partners resolve the pair, and destroys two packages one
 * after the other.
 */
#include "items/ItemPackage.h"

#include "board/Square.h"
#include "items/GameBlocker.h"
#include "items/ItemDestroyAnimation.h"
#include "items/ItemTurnLink.h"
#include "platform/DebugLogKeeper.h"

namespace Quillet::Scripts::Items {

ItemPackage::ItemPackage() : ItemKind(ItemsTypes::PACKAGE) {}

void ItemPackage::Configure(platform::Settings& s) {
  ItemKind::Configure(s);
  s.Read("priority", priority);
  s.Read("canBeStarted", canBeStarted);
}

void ItemPackage::Destroy(Item* item1, Item* item2) {
  // Wire takes the hit in the package's place: its block is destroyed, the destruction is called
  // off and the package stays.
  if (square && square->type == SquareTypes::WireBlock) {
    square->DestroyBlock(true);
    StopDestroy();
    return;
  }
  // Nothing falls until the package has gone.
  if (!GetComponent<GameBlocker>()) gameObject().AddComponent<GameBlocker>();
  Item* package = item1 ? item1 : this;
  package->destroying = true;
  if (turn::DebugDestroy())
    platform::DebugLogKeeper::Log(platform::DebugLogKind::Destroying,
                                  " pre destroy  type " + ToString(currentType) + std::to_string(instanceID) + " " +
                                      (item1 ? std::to_string(item1->instanceID) : std::string()) + " : " +
                                      (item2 ? std::to_string(item2->instanceID) : std::string()));
  auto* explosion = package->GetComponent<ItemDestroyAnimation>();
  if (!explosion) explosion = package->gameObject().AddComponent<ItemDestroyAnimation>();
  explosion->DestroyPackage(package);
}

void ItemPackage::Check(Item* item1, Item* item2) {
  if (!item1 || !item2) return;
  const ItemsTypes t2 = item2->currentType;
  // The partner gets itself as the first argument, so its own Check sees the package as item2.
  if (t2 == ItemsTypes::MULTICOLOR || t2 == ItemsTypes::VERTICAL_STRIPED || t2 == ItemsTypes::HORIZONTAL_STRIPED ||
      t2 == ItemsTypes::MARMALADE)
    item2->Check(item2, item1);
  if (item1->currentType == ItemsTypes::PACKAGE && item2->currentType == ItemsTypes::PACKAGE) {
    // Each call names its own package first, since Destroy explodes item1; the swapped order makes
    // both go off.
    if (IItemInterface* a = item1->GetTopItemInterface()) a->Destroy(item1, item2);
    if (IItemInterface* b = item2->GetTopItemInterface()) b->Destroy(item2, item1);
  }
}

}  // namespace Quillet::Scripts::Items
