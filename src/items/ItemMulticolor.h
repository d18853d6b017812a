#pragma once
// interface stable
// The item kind MULTICOLOR.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemMulticolor : public ItemKind {
 public:
  ItemMulticolor();
  void Check(Item* item1, Item* item2) override { ResolveBonusPair(item1, item2); }
  // The current combination spreads jelly.
  bool jellySpread = false;
};

}  // namespace Quillet::Scripts::Items
