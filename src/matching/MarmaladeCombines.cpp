#include "matching/MarmaladeCombines.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"
#include "turn/LevelManager.h"

#include <cmath>

namespace Quillet::Scripts {

using Blocks::Square;
using Items::Item;
using platform::Vector2;

namespace {

// The 3 x 3 matrix of a complete square: the anchor (index 4) and the cells up and to
// the left of it; read row by row, index n at offset (n mod 3 - 1, n div 3 - 1).
constexpr int kSquareMatrix[9] = {1, 1, 0, 1, 1, 0, 0, 0, 0};
constexpr int kFindIndex = 0;

Vector2 Offset(int n) { return {float(n % 3 - 1), float(n / 3 - 1)}; }

// The cell at (col, row) unless a wall forbids approaching it from the anchor; the test
// looks at the anchor's walls (for a diagonal, at the cell beside it).
Square* SquareFromAnchor(const Level::FieldBoard& field, int col, int row, const Square& anchor) {
  Square* sq = field.GetSquare(col, row);
  if (!sq) return nullptr;
  const Vector2 d{float(anchor.col - col), float(anchor.row - row)};
  const Square* tested = &anchor;
  if (d.magnitude() > 1.f) {
    const Vector2 n = Vector2{d.x, -d.y}.normalized();
    tested = field.GetSquare(Vector2{float(anchor.col) + n.x, float(anchor.row) + n.y});
  }
  if (tested && tested->IsDirectionRestricted(d.normalized())) return nullptr;
  return sq;
}

bool ColorCondition(const Item* it, int color, bool tutorial) {
  return it && it->color() == color && it->Combinable && (!tutorial || it->tutorialItem);
}

}  // namespace

Items::ItemList GetMarmaladeCombines(const Level::FieldBoard& field, bool skipPresetSquares) {
  const int maxCol = field.fieldData.maxCols, maxRow = field.fieldData.maxRows;
  const bool tutorial = Core::LevelManager::GetGameStatus() == GameState::Tutorial;
  const Vector2 dir = Offset(4) - Offset(kFindIndex);
  Items::ItemList list;
  list.reserve(4);
  for (int color = 0; color <= 5; ++color)
    for (int x = 0; x < maxCol; ++x)
      for (int y = 0; y < maxRow; ++y) {
        const Square* a = field.GetSquare(x, y);
        if (!a || !a->GetSubSquare()->canMoveIn || !a->item) continue;
        bool outside = false;
        for (int n = 0; n < 9 && !outside; ++n) {
          if (!kSquareMatrix[n]) continue;
          const int col = x + int(Offset(n).x), row = y + int(Offset(n).y);
          outside = (dir.x > 0 && col < 0) || (dir.x < 0 && col > maxCol - 1) || (dir.y > 0 && row < 0) ||
                    (dir.y < 0 && row > maxRow - 1);
        }
        if (outside) continue;
        const Vector2 fo = Offset(kFindIndex);
        Square* m = SquareFromAnchor(field, x + int(fo.x), y + int(fo.y), *a);
        list.clear();
        for (int n = 0; n < 9; ++n) {
          if (!kSquareMatrix[n]) continue;
          const Vector2 o = Offset(n);
          Square* s = kSquareMatrix[n] == 2 ? m : SquareFromAnchor(field, x + int(o.x), y + int(o.y), *a);
          if (!s || !ColorCondition(s->item, color, tutorial)) continue;
          if (kSquareMatrix[n] == 2 && !s->GetSubSquare()->canMoveOut) continue;
          list.push_back(s->item);
        }
        if (list.size() != 4 || !m || !m->GetSubSquare()->canMoveIn) continue;
        if (skipPresetSquares && std::all_of(list.begin(), list.end(), [](const Item* it) { return it->tutorialItem; }))
          continue;
        return list;
      }
  return {};
}

}  // namespace Quillet::Scripts
