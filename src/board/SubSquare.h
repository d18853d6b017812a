#pragma once
// interface stable
// A block layer's cell component: a Square without fields of its own.
#include "board/Square.h"

namespace Quillet::Scripts::Blocks {

class SubSquare : public Square {};

}  // namespace Quillet::Scripts::Blocks
