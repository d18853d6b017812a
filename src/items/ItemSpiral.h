#pragma once
// interface stable
// The item kind SPIRAL.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemSpiral : public ItemKind {
 public:
  ItemSpiral();
  bool IsStaticOnStart() const override { return IsStaticOnStartUnlessPlaying(); }
};

}  // namespace Quillet::Scripts::Items
