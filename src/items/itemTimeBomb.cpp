#include "items/itemTimeBomb.h"

namespace Quillet::Scripts::Items {

GD_REGISTER_COMPONENT(itemTimeBomb);

itemTimeBomb::itemTimeBomb() : ItemKind(ItemsTypes::TimeBomb) {}

}  // namespace Quillet::Scripts::Items
