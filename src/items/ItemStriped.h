#pragma once
// interface stable
// The item kind VERTICAL_STRIPED / HORIZONTAL_STRIPED (the template's currentType decides).
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemStriped : public ItemKind {
 public:
  ItemStriped();
  void Check(Item* item1, Item* item2) override { ResolveBonusPair(item1, item2); }
  // The item whose line is cleared, set when the destruction starts.
  platform::Ref<Item> itemMain;
};

}  // namespace Quillet::Scripts::Items
