#pragma once
// interface stable
// The item kind MULTICOLOR.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemMulticolor : public ItemKind {
 public:
  ItemMulticolor();
  // The current combination spreads jelly.
  bool jellySpread = false;
};

}  // namespace Quillet::Scripts::Items
