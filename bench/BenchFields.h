#pragma once
// Fields the benchmarks play on.
#include "level/LevelData.h"

namespace bench {

// A full n x n field falling down, entry cells along the top row.
inline Quillet::Scripts::Level::FieldData SquareField(int n) {
  Quillet::Scripts::Level::FieldData f;
  f.maxRows = n;
  f.maxCols = n;
  f.levelSquares.assign(size_t(n * n), {});
  for (int i = 0; i < n * n; ++i) {
    auto& c = f.levelSquares[size_t(i)];
    c.block = Quillet::Scripts::SquareTypes::EmptySquare;
    c.direction = {0, -1};
    c.enterSquare = i < n;
    c.position = {i % n, i / n};
  }
  return f;
}

inline Quillet::Scripts::Level::FieldData NineByNine() { return SquareField(9); }

}  // namespace bench
