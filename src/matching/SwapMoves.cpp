#include "matching/SwapMoves.h"

#include "board/FieldBoard.h"
#include "board/Square.h"
#include "items/Item.h"

#include <algorithm>
#include <utility>

namespace Quillet::Scripts::System {

namespace {

struct Cell {
  int colour = -1;        // -1: nothing that lines up
  bool movable = false;   // an item that may leave its cell
  ItemsTypes kind = ItemsTypes::NONE;
  // The item as the swap's own match search sees it: one that may join a match
  // (resting, combinable, neither multicolour nor an ingredient) and its colour. Unlike
  // `colour`, it is read on every cell, a hole's too, as that search reads them.
  bool joins = false;
  int joinColour = 0;
};

bool IsBonus(ItemsTypes t) {
  return t == ItemsTypes::HORIZONTAL_STRIPED || t == ItemsTypes::VERTICAL_STRIPED || t == ItemsTypes::PACKAGE ||
         t == ItemsTypes::MARMALADE || t == ItemsTypes::MULTICOLOR;
}

}  // namespace

std::vector<SwapMove> FindSwapMoves(const Level::FieldBoard& f, bool askEveryPair) {
  const int cols = f.fieldData.maxCols, rows = f.fieldData.maxRows;
  std::vector<Cell> grid(size_t(std::max(0, cols * rows)));
  auto at = [&](int c, int r) -> Cell& { return grid[size_t(c + r * cols)]; };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const Blocks::Square* sq = f.GetSquare(c, r);
      if (const Items::Item* any = sq ? sq->item : nullptr;
          any && !any->destroying && !any->falling && any->Combinable && any->currentType != ItemsTypes::MULTICOLOR &&
          any->currentType != ItemsTypes::INGREDIENT) {
        at(c, r).joins = true;
        at(c, r).joinColour = any->color();
      }
      const Items::Item* it = sq && !sq->IsNone() ? sq->item : nullptr;
      if (!it || it->destroying || it->falling) continue;
      Cell& cell = at(c, r);
      cell.movable = sq->CanGoOut();
      cell.kind = it->currentType;
      if (it->colorableComponent && it->currentType != ItemsTypes::MULTICOLOR) cell.colour = it->color();
    }
  // Items lined up through (c, r); the line's cells are added to `cells`.
  auto lined = [&](int c, int r, std::vector<platform::Vector2Int>& cells) {
    const int colour = at(c, r).colour;
    if (colour < 0) return 0;
    int left = c, right = c, up = r, down = r;
    while (left > 0 && at(left - 1, r).colour == colour) --left;
    while (right < cols - 1 && at(right + 1, r).colour == colour) ++right;
    while (up > 0 && at(c, up - 1).colour == colour) --up;
    while (down < rows - 1 && at(c, down + 1).colour == colour) ++down;
    const int h = right - left + 1, v = down - up + 1;
    auto add = [&](platform::Vector2Int p) {
      if (std::find(cells.begin(), cells.end(), p) == cells.end()) cells.push_back(p);
    };
    if (h >= 3)
      for (int x = left; x <= right; ++x) add({x, r});
    if (v >= 3)
      for (int y = up; y <= down; ++y) add({c, y});
    if (h >= 3 || v >= 3) return (h >= 3 ? h : 0) + (v >= 3 ? v : 0);
    // No line: a square of four of the colour (it makes a marmalade).
    for (int dc = -1; dc <= 0; ++dc)
      for (int dr = -1; dr <= 0; ++dr) {
        const int x = c + dc, y = r + dr;
        if (x < 0 || y < 0 || x + 1 >= cols || y + 1 >= rows) continue;
        if (at(x, y).colour != colour || at(x + 1, y).colour != colour || at(x, y + 1).colour != colour ||
            at(x + 1, y + 1).colour != colour)
          continue;
        for (platform::Vector2Int p : {platform::Vector2Int{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}) add(p);
        return 4;
      }
    return 0;
  };
  // Whether the colour now at (c, r) has a neighbour of its colour: no match without one.
  auto partnered = [&](int c, int r) {
    const int colour = at(c, r).colour;
    if (colour < 0) return false;
    return (c > 0 && at(c - 1, r).colour == colour) || (c < cols - 1 && at(c + 1, r).colour == colour) ||
           (r > 0 && at(c, r - 1).colour == colour) || (r < rows - 1 && at(c, r + 1).colour == colour);
  };
  // Whether the item now at (c, r) could start a match: the swap's match search gathers
  // the items of its colour reachable from it through neighbouring cells (never more
  // than the grid's neighbours) and takes nothing from fewer than three. Without a
  // third such item within two steps the search is bound to come back empty.
  auto groupOfThree = [&](int c, int r) {
    const Cell& s = at(c, r);
    if (!s.joins) return false;
    auto same = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < cols && y < rows && at(x, y).joins && at(x, y).joinColour == s.joinColour;
    };
    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int near = 0;
    for (const auto& d : kSteps) {
      const int x = c + d[0], y = r + d[1];
      if (!same(x, y)) continue;
      if (++near >= 2) return true;
      for (const auto& e : kSteps) {
        const int x2 = x + e[0], y2 = y + e[1];
        if ((x2 != c || y2 != r) && same(x2, y2)) return true;
      }
    }
    return false;
  };
  std::vector<SwapMove> out;
  for (int r = rows - 1; r >= 0; --r)
    for (int c = 0; c < cols; ++c)
      for (int d = 0; d < 2; ++d) {
        const int c2 = c + (d == 0), r2 = r + (d == 1);
        if (c2 >= cols || r2 >= rows) continue;
        Cell& a = at(c, r);
        Cell& b = at(c2, r2);
        if (!a.movable || !b.movable) continue;
        SwapMove m{{c, r}, {c2, r2}};
        m.bonus = a.kind == ItemsTypes::MULTICOLOR || b.kind == ItemsTypes::MULTICOLOR || (IsBonus(a.kind) && IsBonus(b.kind));
        std::swap(a, b);
        // Two plain items stand swapped only on a match, and a match needs three.
        const bool plain = a.kind == ItemsTypes::NONE && b.kind == ItemsTypes::NONE;
        const bool maybe = !plain || ((partnered(c, r) || partnered(c2, r2)) &&
                                      (askEveryPair || groupOfThree(c, r) || groupOfThree(c2, r2)));
        std::swap(a, b);
        if (!maybe) continue;
        // Whether the game takes the swap is the swap's own question (walls, pairs never
        // swapped, shapes that earn nothing); the grid only ranks the swaps it takes.
        Items::Item* first = f.GetSquare(c, r)->item;
        Items::Item* second = f.GetSquare(c2, r2)->item;
        if (!first || !second || !first->WouldSwapStand(*second)) continue;
        std::swap(a, b);
        if (a.colour != b.colour) {
          m.linedFrom = lined(c, r, m.lineCells);
          m.linedTo = lined(c2, r2, m.lineCells);
          m.colourFrom = a.colour;
          m.colourTo = b.colour;
        }
        std::swap(a, b);
        out.push_back(std::move(m));
      }
  return out;
}

bool HasPossibleMove(const Level::FieldBoard& field) {
  // A field still in motion (a new move already under way) is not judged: items in the
  // air would count as missing.
  for (const Blocks::Square* sq : field.squaresArray) {
    if (!sq || sq->IsNone()) continue;
    if (sq->item && (sq->item->falling || sq->item->destroying || sq->item->needFall)) return true;
    if (!sq->item && sq->IsFree()) return true;
  }
  return !FindSwapMoves(field).empty();
}

}  // namespace Quillet::Scripts::System
