#include "items/ItemIngredient.h"

namespace Quillet::Scripts::Items {

GD_REGISTER_COMPONENT(ItemIngredient);

ItemIngredient::ItemIngredient() : ItemKind(ItemsTypes::INGREDIENT) {}

}  // namespace Quillet::Scripts::Items
