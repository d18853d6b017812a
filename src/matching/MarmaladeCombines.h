#pragma once
// interface stable
// The ready-made 2 x 2 square of one colour (what would earn a marmalade), as the
// level generation and the reshuffle look for it to break it up.
#include "items/ItemInterfaces.h"

namespace Quillet::Scripts::Level { class FieldBoard; }

namespace Quillet::Scripts {

// The four items of the first 2 x 2 square of one colour on the field: colours 0 to 5
// in order, then columns, then rows of its lower-right cell. Empty when there is none.
// With skipPresetSquares a square made only of preset (tutorial) items is passed over:
// nothing can recolour it, so a search that wants to break squares looks further.
Items::ItemList GetMarmaladeCombines(const Level::FieldBoard& field, bool skipPresetSquares = false);

}  // namespace Quillet::Scripts
