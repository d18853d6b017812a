#include "items/ItemMulticolor.h"

namespace Quillet::Scripts::Items {

GD_REGISTER_COMPONENT(ItemMulticolor);

ItemMulticolor::ItemMulticolor() : ItemKind(ItemsTypes::MULTICOLOR) {}

}  // namespace Quillet::Scripts::Items
