#pragma once
// interface stable
// The item kind Monster.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemMonster : public ItemKind {
 public:
  ItemMonster();
  bool IsStaticOnStart() const override { return IsStaticOnStartUnlessPlaying(); }
  bool IsExchanged() const { return Exchanged; }
  void SetExchanged(bool value) { Exchanged = value; }
  // Moved by the monster rule since the flag was last cleared.
  bool Exchanged = false;
};

}  // namespace Quillet::Scripts::Items
