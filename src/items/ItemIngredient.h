#pragma once
// interface stable
// The item kind INGREDIENT.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemIngredient : public ItemKind {
 public:
  ItemIngredient();
  // Swaps resolve nothing; destruction is only the final one (no block destroyed).
  void Check(Item*, Item*) override {}
  // After every landing the target re-checks: an ingredient on the exit is counted.
  void OnStopFall() override;
};

}  // namespace Quillet::Scripts::Items
