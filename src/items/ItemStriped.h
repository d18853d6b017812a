#pragma once
// interface stable
// The item kind VERTICAL_STRIPED / HORIZONTAL_STRIPED (the template's currentType decides).
// Destroyed, it clears its column (vertical) or its row (horizontal). Swapped with
// another striped item it clears the row and the column through its square (the
// cross); swapped with a package, three rows and three columns around the package.
#include "board/Square.h"
#include "items/ItemKind.h"

#include <vector>

namespace Quillet::Scripts::Items {

class ItemStriped : public ItemKind {
 public:
  ItemStriped();
  void Destroy(Item* item1, Item* item2) override;
  void KeptHandles(platform::HandleList& out) const override {
    Item::KeptHandles(out);
    platform::Keep(out, itemMain);
  }
  void Check(Item* item1, Item* item2) override;
  // The item whose line is cleared, set when the destruction starts.
  platform::Ref<Item> itemMain;

  // The cross: only when both items are striped.
  void CheckStripes(Item* item1, Item* item2);
  // The triple cross: only when one of the two is striped and the other a package.
  platform::Routine CheckStripePackage(platform::Ref<Item> item1, platform::Ref<Item> item2);
  // The items of the square's row (HORIZONTAL_STRIPED) or column (otherwise), as this
  // item's kind decides; empty cells give nothing.
  std::vector<Item*> GetList(Blocks::Square* square) const;
  // The cells (not holes) of the square's row or column, as `type` decides.
  static std::vector<Blocks::Square*> GetSquaresInRow(Blocks::Square* square, ItemsTypes type);
};

}  // namespace Quillet::Scripts::Items
