#include "items/ItemStriped.h"

namespace Quillet::Scripts::Items {

GD_REGISTER_COMPONENT(ItemStriped);

ItemStriped::ItemStriped() : ItemKind(ItemsTypes::VERTICAL_STRIPED) {}

}  // namespace Quillet::Scripts::Items
