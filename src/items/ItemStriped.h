#pragma once
// interface stable
// The item kind VERTICAL_STRIPED / HORIZONTAL_STRIPED (the template's currentType decides).
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemStriped : public ItemKind {
 public:
  ItemStriped();
  // The item whose line is cleared, set when the destruction starts.
  platform::Ref<Item> itemMain;
};

}  // namespace Quillet::Scripts::Items
