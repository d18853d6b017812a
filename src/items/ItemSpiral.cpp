/*
 * Only passes the kind SPIRAL on to the base class.
 */
#include "items/ItemSpiral.h"

namespace Quillet::Scripts::Items {

ItemSpiral::ItemSpiral() : ItemKind(ItemsTypes::SPIRAL) {}

}  // namespace Quillet::Scripts::Items
