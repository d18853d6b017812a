/*
 * Decides which bonus a group of matched items makes, by comparing its shape with authored
 * patterns. FillPatterns turns the pattern components into a table ordered by priority, with each
 * pattern rotated, cut to its box and given a node. GetBonusCombine reduces a combination to a bit
 * mask of a small window, and MatchShape runs the full comparison the first time a mask is met.
 * The outcome is kept per mask in shapes_, so refilling the table must also clear that map.
 * SimplifyArray brings pictures and patterns to the same form, which the comparison depends on.
 */
#include "matching/BonusItemCombiner.h"

#include "board/Square.h"
#include "items/Item.h"
#include "matching/Combine.h"
#include "matching/ItemCombineBehaviour.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Template.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace Quillet::Scripts::System::Combiner {

using platform::Vector2;
using platform::Vector2Int;

namespace {

// Rotated positions differ from whole numbers by rounding noise only.
bool Near(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-10f; }

// Compares the set flag as well as the place, so a set pattern cell does not match an empty
// picture cell.
bool SameCell(const ItemTemplate& a, const ItemTemplate& b) { return a.item == b.item && Near(a.position, b.position); }

int Round(float v) { return int(std::lround(v)); }

// Tells two-dimensional patterns from lines. After SimplifyArray the box starts at (0, 0), so a
// cell with both coordinates above 0 exists only if the box is at least 2 x 2. Empty cells count
// too.
bool HasCellAboveZero(const std::vector<ItemTemplate>& cells) {
  return std::any_of(cells.begin(), cells.end(), [](const ItemTemplate& c) { return c.position.x > 0 && c.position.y > 0; });
}

void Move(std::vector<ItemTemplate>& cells, Vector2 by) {
  for (ItemTemplate& c : cells) c.position = c.position + by;
}

// Every set cell of the pattern stands on a set cell of the picture; foundItems gets
// those picture cells in picture order.
bool Fits(const std::vector<ItemTemplate>& compare, const std::vector<ItemTemplate>& pattern,
          std::vector<ItemTemplate>& foundItems) {
  // Empty pattern cells ask for nothing, and extra picture cells do no harm: a larger group still
  // fits a smaller pattern.
  for (const ItemTemplate& p : pattern) {
    if (!p.item) continue;
    if (std::none_of(compare.begin(), compare.end(), [&](const ItemTemplate& c) { return SameCell(c, p); })) return false;
  }
  foundItems.clear();
  for (const ItemTemplate& c : compare)
    if (c.item && std::any_of(pattern.begin(), pattern.end(), [&](const ItemTemplate& p) { return SameCell(c, p); }))
      foundItems.push_back(c);
  return true;
}

// Groups of cells by a key, the groups in the order their key first occurs.
template <class Key>
std::vector<std::vector<const ItemTemplate*>> GroupBy(const std::vector<ItemTemplate>& cells, Key key, bool onlySet) {
  // Keys and groups run in parallel to keep the order of first occurrence. The groups point into
  // cells, which must outlive them and not be resized.
  std::vector<int> keys;
  std::vector<std::vector<const ItemTemplate*>> groups;
  for (const ItemTemplate& c : cells) {
    if (onlySet && !c.item) continue;
    const int k = key(c);
    auto it = std::find(keys.begin(), keys.end(), k);
    if (it == keys.end()) {
      keys.push_back(k);
      groups.emplace_back();
      groups.back().push_back(&c);
    } else {
      groups[size_t(it - keys.begin())].push_back(&c);
    }
  }
  return groups;
}

// The leftmost column and the topmost row of a combination's items on the field; false
// when none of them stands on a cell.
bool CombineCorner(const Combine& combine, int& minCol, int& minRow) {
  // Column and row are taken separately, so the corner may be a cell where no item stands. Items
  // at column 2, row 5 and column 4, row 3 give column 2, row 3.
  bool any = false;
  for (Items::Item* i : combine.items) {
    if (!i || !i->square) continue;
    if (!any || i->square->col < minCol) minCol = i->square->col;
    if (!any || i->square->row < minRow) minRow = i->square->row;
    any = true;
  }
  return any;
}

}  // namespace

// ---- Authored data ---------------------------------------------------------------------

bool CombinePatterns::ParsePattern(const std::vector<std::string>& rows, ItemTemplates& out) {
  // Starts from a full grid of empty cells, so short rows and missing rows count as empty. On
  // false the output may be partly filled and has to be thrown away, as Read does.
  out.items.clear();
  if (rows.size() > size_t(BonusItemCombiner::maxRows)) return false;
  for (int r = 0; r < BonusItemCombiner::maxRows; ++r)
    for (int c = 0; c < BonusItemCombiner::maxCols; ++c) out.items.push_back(BonusItemCombiner::GetNewItemTemplate(c, r, false));
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].size() > size_t(BonusItemCombiner::maxCols)) return false;
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const char ch = rows[r][c];
      if (ch == 'X' || ch == 'x' || ch == '#' || ch == '1') out.items[size_t(BonusItemCombiner::GetPositionArray(int(c), int(r)))].item = true;
      else if (ch != '.' && ch != '0') return false;
    }
  }
  return true;
}

// Reports errors through s and carries on, so one bad pattern costs only itself. A missing matrix
// leaves the list empty.
CombinePatterns CombinePatterns::Read(platform::Settings& s) {
  CombinePatterns out;
  std::string kind;
  if (s.Read("itemType", kind) && !Parse(kind, out.itemType))
    s.Fail("itemType", "unknown item kind '" + kind + "' (" + NameList<ItemsTypes>() + ")");
  s.Read("priority", out.priority);
  if (!s.Has("matrix")) return out;
  const nlohmann::json& m = s.raw().at("matrix");
  if (!m.is_array()) {
    s.Fail("matrix", "expected a list of patterns, each a list of up to five rows of text");
    return out;
  }
  for (size_t i = 0; i < m.size(); ++i) {
    // A pattern may be a plain list of rows or an object holding that list under "items".
    const nlohmann::json& entry = m[i].is_object() && m[i].contains("items") ? m[i].at("items") : m[i];
    std::vector<std::string> rows;
    bool ok = entry.is_array();
    if (ok)
      for (const auto& row : entry) {
        if (!row.is_string()) { ok = false; break; }
        rows.push_back(row.get<std::string>());
      }
    ItemTemplates pattern;
    // An entry with no rows passes as an all-empty pattern, and FillPatterns then drops the whole
    // component for it.
    if (!ok || !CombinePatterns::ParsePattern(rows, pattern)) {
      s.Fail("matrix", "pattern " + std::to_string(i) +
                           ": expected up to five rows of up to five cells, 'X' set and '.' empty");
      continue;
    }
    out.matrix.push_back(std::move(pattern));
  }
  return out;
}

// ---- The table -------------------------------------------------------------------------

BonusItemCombiner::BonusItemCombiner() { FillPatterns(); }

// Given components replace those in the resources for the life of the object; FillPatterns checks
// ownComponents_ to choose.
BonusItemCombiner::BonusItemCombiner(std::vector<CombinePatterns> components)
    : components_(std::move(components)), ownComponents_(true) {
  FillPatterns();
}

std::vector<CombinePatterns> BonusItemCombiner::LoadedPatternComponents() {
  std::vector<CombinePatterns> out;
  for (const std::string& path : platform::Resources::List("Items")) {
    platform::TemplatePtr t = platform::Resources::LoadTemplate(path);
    if (!t) continue;
    const nlohmann::json* settings = t->FindComponent("ItemCombineBehaviour");
    if (!settings) continue;
    // The collected errors end with this scope and only the warning remains. A component with
    // errors is still added, with the patterns that could be read.
    platform::ContentErrors errs;
    platform::Settings s(*settings, path, "ItemCombineBehaviour", &errs);
    CombinePatterns p = CombinePatterns::Read(s);
    if (s.failed()) platform::Log::Warn("{}: bad bonus patterns, some are left out", path);
    out.push_back(std::move(p));
  }
  return out;
}

void BonusItemCombiner::FillPatterns() {
  bonusCombinesPatterns.clear();
  // Cached matches come from the old table and would give outdated bonuses if kept.
  shapes_.clear();
  std::vector<CombinePatterns> loaded = ownComponents_ ? components_ : LoadedPatternComponents();
  // Only components in which every pattern has a set cell.
  std::erase_if(loaded, [](const CombinePatterns& c) {
    return std::any_of(c.matrix.begin(), c.matrix.end(), [](const ItemTemplates& m) {
      return std::none_of(m.items.begin(), m.items.end(), [](const ItemTemplate& t) { return t.item; });
    });
  });
  // Groups by (priority, kind), in order of priority; the first component of a group
  // speaks for it.
  std::vector<const CombinePatterns*> groups;
  // The groups point into loaded, which must not change from here on. A later component with the
  // same priority and kind is passed over with all its patterns.
  for (const CombinePatterns& c : loaded)
    if (std::none_of(groups.begin(), groups.end(),
                     [&](const CombinePatterns* g) { return g->priority == c.priority && g->itemType == c.itemType; }))
      groups.push_back(&c);
  // The lowest number comes first, and equal numbers keep their load order. MatchShape takes the
  // first fit, so this order decides between bonuses that fit the same shape.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const CombinePatterns* a, const CombinePatterns* b) { return a->priority < b->priority; });
  for (const CombinePatterns* g : groups)
    for (const ItemTemplates& pattern : g->matrix) {
      TypeMatrix entry;
      entry.itemType = g->itemType;
      for (Matrix& rotation : RotatePatternMatrices(pattern.items, g->itemType)) {
        // Rotation leaves the cells anywhere around the grid, so each result is moved back to the
        // origin before its node is taken.
        Matrix simple = SimplifyArray(rotation.matrix);
        simple.nodeItem = GetBaseNode(simple.matrix);
        entry.matrices.push_back(std::move(simple));
      }
      bonusCombinesPatterns.push_back(std::move(entry));
    }
  bonusCombineListCount = int(bonusCombinesPatterns.size());
}

// ---- Matching --------------------------------------------------------------------------

ItemsTypes BonusItemCombiner::GetBonusCombine(const Combine& combine, std::vector<ItemTemplate>& foundItems, bool& found,
                                              ItemsTypes prioritiseItem) {
  // Refills the table if it has become shorter than the last fill left it.
  if (int(bonusCombinesPatterns.size()) < bonusCombineListCount) FillPatterns();
  foundItems.clear();
  found = false;
  if (combine.items.empty() || bonusCombinesPatterns.empty()) return ItemsTypes::NONE;
  // The picture as ConvertCombine draws it: the first item of the combination on each
  // cell of the window at its leftmost column and topmost row.
  int minCol = 0, minRow = 0;
  if (!CombineCorner(combine, minCol, minRow)) return ItemsTypes::NONE;
  Items::Item* window[maxCols * maxRows] = {};
  uint32_t mask = 0;
  for (Items::Item* i : combine.items) {
    if (!i || !i->square) continue;
    const int c = i->square->col - minCol, r = i->square->row - minRow;
    // Column and row cannot be below the corner, so the upper bounds are enough. Items beyond the
    // window take no part in the shape.
    if (c >= maxCols || r >= maxRows) continue;
    const int k = GetPositionArray(c, r);
    // The first item on a cell wins, as in ConvertCombine, so mask and picture agree.
    if (window[k]) continue;
    window[k] = i;
    // Bit k is column + maxCols * row. With five columns, three items across at the corner give
    // bits 0, 1, 2 and mask 7; three down give bits 0, 5, 10 and mask 1057.
    mask |= 1u << k;
  }
  // Possible even with items on the field: one at column 0, row 7 and one at column 7, row 0 have
  // their corner at (0, 0) and both lie outside a window of five.
  if (!mask) return ItemsTypes::NONE;
  auto known = shapes_.find(mask);
  // The match depends on which cells are taken, not on the items in them, so it can be reused for
  // any combination with this mask. A shape that fits nothing is remembered as well.
  if (known == shapes_.end()) known = shapes_.emplace(mask, MatchShape(combine)).first;
  const ShapeMatch& m = known->second;
  if (!m.found) return ItemsTypes::NONE;
  // The picture's cells the pattern covers, as the full match gave them: positions in
  // the shape's bounding box, the field items standing there now.
  int x0 = maxCols, y0 = maxRows;
  for (int k = 0; k < maxCols * maxRows; ++k)
    if (mask & (1u << k)) {
      x0 = std::min(x0, k % maxCols);
      y0 = std::min(y0, k / maxCols);
    }
  for (uint8_t k : m.cells) {
    ItemTemplate cell = GetNewItemTemplate(k % maxCols - x0, k / maxCols - y0, true);
    // The items come from this call's window, since the cached match may stem from another
    // combination.
    cell.itemRef = window[k];
    foundItems.push_back(cell);
  }
  found = true;
  // found and foundItems stay filled even when another prioritiseItem turns the returned type into
  // NONE.
  return GetCombineType(prioritiseItem, {m.itemType});
}

BonusItemCombiner::ShapeMatch BonusItemCombiner::MatchShape(const Combine& combine) const {
  ShapeMatch out;
  const std::vector<ItemTemplate> compare = SimplifyArray(ConvertCombine(combine)).matrix;
  if (compare.empty()) return out;
  const Vector2 node = GetBaseNode(compare);
  // The longest lines depend on the picture alone, so they are worked out once and not again for
  // each rotation.
  const Lines lines = Lines::Of(compare);
  std::vector<ItemsTypes> types;
  std::vector<ItemTemplate> foundItems;
  // The window cell of a picture cell: the picture is the window cut to the shape's box.
  int x0 = 0, y0 = 0;
  CombineCorner(combine, x0, y0);
  for (const TypeMatrix& entry : bonusCombinesPatterns) {
    for (const Matrix& rotation : entry.matrices) {
      // The comparison shifts the pattern in place, so it works on a copy and the table keeps its
      // positions.
      std::vector<ItemTemplate> pattern = rotation.DeepCopy().matrix;
      // Lays the pattern's node on the picture's node as a first try; CompareMatrix goes through
      // the other placements if that fails.
      if (HasCellAboveZero(pattern)) Move(pattern, node - rotation.nodeItem);
      if (IsCombineFound(compare, pattern, entry, types, foundItems, &lines)) {
        out.found = true;
        out.itemType = types.front();
        for (const ItemTemplate& c : foundItems) {
          // The item on the cell gives its place on the field, hence in the window.
          const int col = c.itemRef->square->col - x0, row = c.itemRef->square->row - y0;
          out.cells.push_back(uint8_t(GetPositionArray(col, row)));
        }
        return out;
      }
    }
  }
  return out;
}

// Replaces the patterns for good: from here on the resources are not read again. The refill also
// empties the shape cache.
void BonusItemCombiner::SetComponents(std::vector<CombinePatterns> components) {
  components_ = std::move(components);
  ownComponents_ = true;
  FillPatterns();
}

bool BonusItemCombiner::IsCombineFound(const std::vector<ItemTemplate>& compare, std::vector<ItemTemplate>& pattern,
                                       const TypeMatrix& typePattern, std::vector<ItemsTypes>& types,
                                       std::vector<ItemTemplate>& foundItems, const Lines* lines) {
  if (!CompareMatrix(compare, pattern, foundItems, lines)) return false;
  types.push_back(typePattern.itemType);
  return true;
}

// Two-dimensional patterns are tried as placed and then at other positions; lines are judged by
// length alone. The pattern may come back shifted.
bool BonusItemCombiner::CompareMatrix(const std::vector<ItemTemplate>& compare, std::vector<ItemTemplate>& pattern,
                                      std::vector<ItemTemplate>& foundItems, const Lines* lines) {
  foundItems.clear();
  if (pattern.empty()) return false;
  if (HasCellAboveZero(pattern)) {
    if (Fits(compare, pattern, foundItems)) return true;
    for (const ItemTemplate& q : compare) {
      // The shift is measured from where the first cell is now, so the moves do not add up. Empty
      // picture cells are tried as well, because the corner of a pattern's box can be empty, as in
      // a plus.
      Move(pattern, q.position - pattern.front().position);
      if (Fits(compare, pattern, foundItems)) return true;
    }
    foundItems.clear();
    return false;
  }
  // A pattern one cell high or wide: the picture's longest line must be at least as long.
  const Lines own = lines ? Lines{} : Lines::Of(compare);
  const std::vector<ItemTemplate>& lineX = lines ? lines->x : own.x;
  const std::vector<ItemTemplate>& lineY = lines ? lines->y : own.y;
  std::vector<int> xs, ys;
  for (const ItemTemplate& p : pattern) {
    if (std::find(xs.begin(), xs.end(), Round(p.position.x)) == xs.end()) xs.push_back(Round(p.position.x));
    if (std::find(ys.begin(), ys.end(), Round(p.position.y)) == ys.end()) ys.push_back(Round(p.position.y));
  }
  bool result = false;
  // As many columns as cells means that the pattern lies across. Four across against a row of five
  // gives 5 >= 4, and foundItems receives all five cells, not just four.
  if (lineX.size() >= xs.size() && xs.size() == pattern.size()) {
    foundItems = lineX;
    result = true;
  }
  // A pattern of a single cell meets both conditions, and then the column line replaces the row
  // line.
  if (lineY.size() >= ys.size() && ys.size() == pattern.size()) {
    foundItems = lineY;
    result = true;
  }
  return result;
}

// Finds the longest unbroken run of set cells along one axis; the first one wins a tie. The cells
// of a line must come in rising order, which the row-by-row layout of SimplifyArray provides.
std::vector<ItemTemplate> BonusItemCombiner::GetLinearMatrix(const std::vector<ItemTemplate>& pattern, bool axisX) {
  auto groups = GroupBy(
      pattern, [axisX](const ItemTemplate& c) { return Round(axisX ? c.position.y : c.position.x); }, true);
  std::vector<MyStruct> runs;
  for (const auto& group : groups) {
    const ItemTemplate* previous = nullptr;
    for (const ItemTemplate* c : group) {
      const float along = axisX ? c->position.x : c->position.y;
      const float before = previous ? (axisX ? previous->position.x : previous->position.y) : 0.f;
      // A step of more than one cell starts a new run: positions 0, 1, 3, 4, 5 split into runs of
      // two and three. The small margin absorbs rounding.
      if (!previous || along - before > 1.f + 1e-4f) runs.emplace_back();
      runs.back().items.push_back(*c);
      previous = c;
    }
  }
  const MyStruct* best = nullptr;
  for (const MyStruct& r : runs)
    if (!best || r.items.size() > best->items.size()) best = &r;
  return best ? best->items : std::vector<ItemTemplate>{};
}

ItemsTypes BonusItemCombiner::GetCombineType(ItemsTypes prioritiseItem, const std::vector<ItemsTypes>& types) {
  if (types.empty()) return ItemsTypes::NONE;
  const ItemsTypes found = types.front();
  // NONE as prioritiseItem accepts whatever was found; any other value lets only its own type
  // through.
  return prioritiseItem == ItemsTypes::NONE || prioritiseItem == found ? found : ItemsTypes::NONE;
}

// ---- Pictures and grids ----------------------------------------------------------------

std::vector<ItemTemplate> BonusItemCombiner::ConvertCombine(const Combine& combine) {
  // Draws the whole window, empty cells included. If no item stands on a square, all cells stay
  // empty.
  int minCol = 0, minRow = 0;
  const bool any = CombineCorner(combine, minCol, minRow);
  std::vector<ItemTemplate> cells(size_t(maxCols * maxRows));
  for (int c = 0; c < maxCols; ++c)
    for (int r = 0; r < maxRows; ++r) {
      ItemTemplate cell = GetNewItemTemplate(c, r, false);
      for (Items::Item* i : combine.items)
        if (any && i && i->square && i->square->col == minCol + c && i->square->row == minRow + r) {
          cell.item = true;
          cell.itemRef = i;
          break;
        }
      cells[size_t(GetPositionArray(c, r))] = cell;
    }
  return cells;
}

Vector2Int BonusItemCombiner::GetMinPosition(const std::vector<ItemTemplate>& array) {
  Vector2Int out;
  bool any = false;
  for (const ItemTemplate& c : array) {
    // Empty cells are left out, so the result is the edge of the shape and not of the grid.
    // Without a set cell the default value comes back.
    if (!c.item) continue;
    const int x = Round(c.position.x), y = Round(c.position.y);
    out = any ? Vector2Int(std::min(out.x, x), std::min(out.y, y)) : Vector2Int(x, y);
    any = true;
  }
  return out;
}

Vector2Int BonusItemCombiner::GetMaxPosition(const std::vector<ItemTemplate>& array) {
  Vector2Int out;
  bool any = false;
  for (const ItemTemplate& c : array) {
    if (!c.item) continue;
    const int x = Round(c.position.x), y = Round(c.position.y);
    out = any ? Vector2Int(std::max(out.x, x), std::max(out.y, y)) : Vector2Int(x, y);
    any = true;
  }
  return out;
}

// Cuts the grid to the box of its set cells and moves it to (0, 0), stored row by row. Set cells
// at (1, 2), (2, 2) and (3, 2) give w = 3, h = 1 and positions (0, 0) to (2, 0). An array without
// a set cell gives an empty matrix, and nodeItem is left to the caller.
BonusItemCombiner::Matrix BonusItemCombiner::SimplifyArray(const std::vector<ItemTemplate>& array) {
  Matrix out;
  if (std::none_of(array.begin(), array.end(), [](const ItemTemplate& c) { return c.item; })) return out;
  const Vector2Int min = GetMinPosition(array);
  const Vector2Int max = GetMaxPosition(array) + Vector2Int(1, 1);
  const int w = max.x - min.x, h = max.y - min.y;
  out.matrix.resize(size_t(w * h));
  for (int x = min.x; x < max.x; ++x)
    for (int y = min.y; y < max.y; ++y) {
      const Vector2 at{float(x), float(y)};
      // Looked up by nearness because rotated positions are slightly off; the whole numbers
      // written below remove that noise.
      auto it = std::find_if(array.begin(), array.end(), [&](const ItemTemplate& c) { return Near(c.position, at); });
      ItemTemplate cell = it != array.end() ? it->DeepCopy() : ItemTemplate(at, false);
      cell.position = Vector2(float(x - min.x), float(y - min.y));
      out.matrix[size_t((x - min.x) + w * (y - min.y))] = cell;
    }
  return out;
}

// Picks the cell where the longest lines cross, by adding up the lengths of the row and column
// lines through it. In an L of three across and three down the corner scores 3 + 3 = 6, its
// neighbours 3 + 1 = 4. Without a set cell the default position comes back.
Vector2 BonusItemCombiner::GetBaseNode(const std::vector<ItemTemplate>& compare) {
  // Lines: the set cells of a row (or column) with no empty cell between them.
  auto lines = [&](bool rows) {
    std::vector<std::vector<const ItemTemplate*>> out;
    auto groups = GroupBy(
        compare, [rows](const ItemTemplate& c) { return Round(rows ? c.position.y : c.position.x); }, false);
    for (const auto& group : groups) {
      std::vector<const ItemTemplate*> set;
      float lo = 0, hi = 0;
      for (const ItemTemplate* c : group)
        if (c->item) {
          const float along = rows ? c->position.x : c->position.y;
          if (set.empty()) lo = hi = along;
          lo = std::min(lo, along);
          hi = std::max(hi, along);
          set.push_back(c);
        }
      if (set.empty()) continue;
      // A gap between the outermost set cells rules out the entire row or column, so the grouping
      // above has to keep empty cells.
      const bool broken = std::any_of(group.begin(), group.end(), [&](const ItemTemplate* c) {
        const float along = rows ? c->position.x : c->position.y;
        return !c->item && along > lo && along < hi;
      });
      if (!broken) out.push_back(std::move(set));
    }
    return out;
  };
  const auto rowLines = lines(true);
  const auto colLines = lines(false);
  std::map<const ItemTemplate*, int> score;
  for (const auto& l : rowLines)
    for (const ItemTemplate* c : l) score[c] += int(l.size());
  for (const auto& l : colLines)
    for (const ItemTemplate* c : l) score[c] += int(l.size());
  const ItemTemplate* best = nullptr;
  auto consider = [&](const std::vector<std::vector<const ItemTemplate*>>& ls) {
    for (const auto& l : ls)
      for (const ItemTemplate* c : l)
        if (!best || score[c] > score[best]) best = c;
  };
  consider(rowLines);
  consider(colLines);
  return best ? best->position : Vector2{};
}

std::vector<BonusItemCombiner::Matrix> BonusItemCombiner::RotatePatternMatrices(const std::vector<ItemTemplate>& matrix,
                                                                              ItemsTypes type) {
  // Integer division gives the middle cell, (2, 2) in a grid of five, so quarter turns take cells
  // onto cells.
  const Vector2 pivot(float(maxCols / 2), float(maxRows / 2));
  const bool striped = type == ItemsTypes::VERTICAL_STRIPED || type == ItemsTypes::HORIZONTAL_STRIPED;
  std::vector<Matrix> out;
  // A quarter turn would make a striped pattern lying across match a line going down, so the two
  // striped kinds keep their axis. Other kinds match in all four positions.
  for (float angle : striped ? std::vector<float>{0, 180} : std::vector<float>{0, 90, 180, 270})
    out.push_back(RotateMatrix(matrix, pivot, angle));
  return out;
}

BonusItemCombiner::Matrix BonusItemCombiner::RotateMatrix(const std::vector<ItemTemplate>& matrix, Vector2 pivot,
                                                          float angle) {
  const float rad = angle * std::numbers::pi_v<float> / 180.f;
  const float cs = std::cos(rad), sn = std::sin(rad);
  Matrix out;
  for (const ItemTemplate& c : matrix) {
    ItemTemplate copy = c.DeepCopy();
    // The offset runs from the cell to the pivot, so angle 0 already gives a half turn: around (2,
    // 2), cell (0, 0) goes to (4, 4), and angle 180 leaves it in place. The angle sets used above
    // still cover the same positions, only in another order.
    const Vector2 d = pivot - c.position;
    copy.position = pivot + Vector2(cs * d.x - sn * d.y, sn * d.x + cs * d.y);
    out.matrix.push_back(copy);
  }
  return out;
}

}  // namespace Quillet::Scripts::System::Combiner
