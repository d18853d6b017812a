#include "items/ItemMarmalade.h"

namespace Quillet::Scripts::Items {

GD_REGISTER_COMPONENT(ItemMarmalade);

ItemMarmalade::ItemMarmalade() : ItemKind(ItemsTypes::MARMALADE) {}

}  // namespace Quillet::Scripts::Items
