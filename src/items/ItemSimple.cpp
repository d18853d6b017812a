#include "items/ItemSimple.h"

namespace Quillet::Scripts::Items {

GD_REGISTER_COMPONENT(ItemSimple);

ItemSimple::ItemSimple() : ItemKind(ItemsTypes::NONE) {}

}  // namespace Quillet::Scripts::Items
