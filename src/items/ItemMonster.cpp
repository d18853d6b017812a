/*
 * Destroys a monster like a plain item: the square's block is hit first, then the item goes.
 */
#include "items/ItemMonster.h"

#include "board/Square.h"

namespace Quillet::Scripts::Items {

ItemMonster::ItemMonster() : ItemKind(ItemsTypes::Monster) {}

void ItemMonster::Destroy(Item*, Item*) {
  if (square) square->DestroyBlock(true);
  DestroyBehaviour();
}

}  // namespace Quillet::Scripts::Items
