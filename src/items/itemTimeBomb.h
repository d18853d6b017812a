#pragma once
// interface stable
// The item kind TimeBomb.
#include "items/ItemKind.h"

namespace Quillet::Scripts::Items {

class itemTimeBomb : public ItemKind {
 public:
  itemTimeBomb();
};

}  // namespace Quillet::Scripts::Items
