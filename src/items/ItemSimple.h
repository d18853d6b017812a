#pragma once
// interface stable
// The item kind NONE.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemSimple : public ItemKind {
 public:
  ItemSimple();
  bool IsStaticOnStart() const override { return IsStaticOnStartUnlessPlaying(); }
};

}  // namespace Quillet::Scripts::Items
