/*
 * Gathers matched items and tracks how far they run across (hCount) and down (vCount). AddingItem
 * updates both step by step in the order items arrive; ConvertToCombine adds a whole list and lets
 * CorrectCombine recount from the positions. The point (-1, -1) marks that no step was made yet,
 * and Reset restores it.
 */
#include "matching/Combine.h"

#include "board/Square.h"
#include "items/Item.h"

#include <algorithm>
#include <map>

namespace Quillet::Scripts::System::Combiner {

namespace {
platform::Vector2 PositionOf(const Item* item) {
  return item && item->square ? item->square->GetPosition() : platform::Vector2{-1, -1};
}
}  // namespace

void Combine::AddingItem(Item* value) {
  addingItem = value;
  color = value->color();
  const platform::Vector2 pos = PositionOf(value);
  const platform::Vector2 last = items.empty() ? platform::Vector2{-1, -1} : PositionOf(items.back());
  if (items.empty() || pos.x != last.x) {
    // A step to another column: counted along the row it stays on.
    if (latestItemPositionH == platform::Vector2{-1, -1} || pos.y == latestItemPositionH.y) ++hCount;
    else hCount = 1;
    latestItemPositionH = pos;
  } else if (pos.y != last.y) {
    if (latestItemPositionV == platform::Vector2{-1, -1} || pos.x == latestItemPositionV.x) ++vCount;
    else vCount = 1;
    latestItemPositionV = pos;
  }
  // The first item counts as a column of one, so a second item below it makes vCount 2.
  if (hCount > 0 && vCount == 0) vCount = 1;
  items.push_back(value);
}

Combine& Combine::ConvertToCombine(const std::vector<Item*>* list) {
  if (!list) return *this;
  for (Item* i : *list) AddingItem(i);
  CorrectCombine();
  return *this;
}

void Combine::CorrectCombine() {
  std::map<int, int> perCol, perRow;
  for (Item* i : items) {
    platform::Vector2 p = PositionOf(i);
    ++perCol[int(p.x)];
    ++perRow[int(p.y)];
  }
  hCount = int(perCol.size());
  vCount = int(perRow.size());
  // Equal numbers of columns and rows are replaced by the longest row and column: a diagonal of
  // three goes from 3 and 3 to 1 and 1.
  if (hCount == vCount && hCount > 0) {
    int maxInRow = 0, maxInCol = 0;
    for (auto& [r, n] : perRow) maxInRow = std::max(maxInRow, n);
    for (auto& [c, n] : perCol) maxInCol = std::max(maxInCol, n);
    hCount = maxInRow;
    vCount = maxInCol;
  }
}

void Combine::Reset() {
  addingItem = nullptr;
  items.clear();
  vCount = hCount = 0;
  latestItemPositionH = latestItemPositionV = {-1, -1};
  color = 0;
  nextType = ItemsTypes::NONE;
  triggerItem = nullptr;
  dir = {};
  mainSearchItem = nullptr;
}

}  // namespace Quillet::Scripts::System::Combiner
