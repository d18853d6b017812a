#pragma once
// Fields the benchmarks play on.
#include "level/LevelData.h"

namespace bench {

// A full 9 x 9 field falling down, entry cells along the top row.
inline Quillet::Scripts::Level::FieldData NineByNine() {
  Quillet::Scripts::Level::FieldData f;
  f.maxRows = 9;
  f.maxCols = 9;
  f.levelSquares.assign(81, {});
  for (int i = 0; i < 81; ++i) {
    auto& c = f.levelSquares[size_t(i)];
    c.block = Quillet::Scripts::SquareTypes::EmptySquare;
    c.direction = {0, -1};
    c.enterSquare = i < 9;
    c.position = {i % 9, i / 9};
  }
  return f;
}

}  // namespace bench
