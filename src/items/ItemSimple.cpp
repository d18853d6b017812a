/*
 * Destroys a plain item together with its square's block, the block being hit first.
 */
#include "items/ItemSimple.h"

#include "board/Square.h"

namespace Quillet::Scripts::Items {

ItemSimple::ItemSimple() : ItemKind(ItemsTypes::NONE) {}

void ItemSimple::Destroy(Item*, Item*) {
  if (square) square->DestroyBlock(true);
  DestroyBehaviour();
}

}  // namespace Quillet::Scripts::Items
