/*
 * Builds an item kind whose completed landing triggers the turn code's target check.
 */
#include "items/ItemIngredient.h"

#include "items/ItemTurnLink.h"

namespace Quillet::Scripts::Items {

ItemIngredient::ItemIngredient() : ItemKind(ItemsTypes::INGREDIENT) {}

void ItemIngredient::OnStopFall() { turn::CheckTargetItemsAfterDestroy(); }

}  // namespace Quillet::Scripts::Items
