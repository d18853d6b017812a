#pragma once
// interface stable
// The item kind MARMALADE.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class ItemMarmalade : public ItemKind {
 public:
  ItemMarmalade();
};

}  // namespace Quillet::Scripts::Items
