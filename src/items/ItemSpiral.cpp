#include "items/ItemSpiral.h"

namespace Quillet::Scripts::Items {

GD_REGISTER_COMPONENT(ItemSpiral);

ItemSpiral::ItemSpiral() : ItemKind(ItemsTypes::SPIRAL) {}

}  // namespace Quillet::Scripts::Items
