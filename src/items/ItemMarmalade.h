#pragma once
// interface stable
// The item kind MARMALADE.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemMarmalade : public ItemKind {
 public:
  ItemMarmalade();
  void Check(Item* item1, Item* item2) override { ResolveBonusPair(item1, item2); }
};

}  // namespace Quillet::Scripts::Items
