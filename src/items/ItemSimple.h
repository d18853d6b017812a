#pragma once
// interface stable
// The item kind NONE.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemSimple : public ItemKind {
 public:
  ItemSimple();
  // The block under the item goes with it.
  void Destroy(Item* item1, Item* item2) override;
  void Check(Item* item1, Item* item2) override { ForwardToBonusPartner(item1, item2); }
  bool IsStaticOnStart() const override { return IsStaticOnStartUnlessPlaying(); }
};

}  // namespace Quillet::Scripts::Items
