#include "items/ItemSimple.h"

#include "board/Square.h"

namespace Quillet::Scripts::Items {

GD_REGISTER_COMPONENT(ItemSimple);

ItemSimple::ItemSimple() : ItemKind(ItemsTypes::NONE) {}

void ItemSimple::Destroy(Item*, Item*) {
  if (square) square->DestroyBlock(true);
  DestroyBehaviour();
}

}  // namespace Quillet::Scripts::Items
