/*
 * Sets up a path point; a null cell is not dereferenced and gives instant false.
 */
#include "items/Waypoint.h"

#include "board/Square.h"

namespace Quillet::Scripts::Items {

Waypoint::Waypoint(platform::Vector3 position, Blocks::Square* sq)
    : destPosition(position), square(sq), instant(sq && sq->teleportOrigin) {}

}  // namespace Quillet::Scripts::Items
