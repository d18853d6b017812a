#pragma once
// interface stable
// The item kind INGREDIENT.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemIngredient : public ItemKind {
 public:
  ItemIngredient();
};

}  // namespace Quillet::Scripts::Items
