#include "items/ItemMonster.h"

namespace Quillet::Scripts::Items {

GD_REGISTER_COMPONENT(ItemMonster);

ItemMonster::ItemMonster() : ItemKind(ItemsTypes::Monster) {}

}  // namespace Quillet::Scripts::Items
