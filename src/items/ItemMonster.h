#pragma once
// interface stable
// The item kind Monster.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemMonster : public ItemKind {
 public:
  ItemMonster();
  // As a plain item: the block under it goes with it; a bonus partner resolves a swap.
  void Destroy(Item* item1, Item* item2) override;
  void Check(Item* item1, Item* item2) override { ForwardToBonusPartner(item1, item2); }
  bool IsStaticOnStart() const override { return IsStaticOnStartUnlessPlaying(); }
  bool IsExchanged() const { return Exchanged; }
  void SetExchanged(bool value) { Exchanged = value; }
  // Moved by the monster rule since the flag was last cleared.
  bool Exchanged = false;
};

}  // namespace Quillet::Scripts::Items
