#pragma once
// interface stable
// One point of a fall path: a world position and the cell at it.
#include "platform/Math.h"

namespace Quillet::Scripts::Blocks { class Square; }

namespace Quillet::Scripts::Items {

struct Waypoint {
  platform::Vector3 destPosition{};
  Blocks::Square* square = nullptr;
  // The point is a teleport exit (its cell is fed by a teleport): the item jumps there.
  bool instant = false;

  Waypoint() = default;
  // `instant` is worked out from the cell (a cell with a teleportOrigin).
  Waypoint(platform::Vector3 position, Blocks::Square* sq);
};

}  // namespace Quillet::Scripts::Items
