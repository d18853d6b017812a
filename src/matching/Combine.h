#pragma once
// One combination found by the match search: the items, their extent in a row and in a
// column, the colour, and the bonus kind it creates.
#include "items/ItemInterfaces.h"
#include "level/GameTypes.h"
#include "platform/Math.h"

#include <vector>

namespace Quillet::Scripts::System::Combiner {

using Items::Item;

// Accepted by the local search; it does not change what is found.
enum class FindSeparating : int { NONE = 0, HORIZONTAL = 1, VERTICAL = 2 };

class Combine {
 public:
  Item* addingItem = nullptr;
  std::vector<Item*> items;
  // Extent in a column (vertical) and in a row (horizontal).
  int vCount = 0;
  int hCount = 0;
  // (col, row) of the last item counted horizontally / vertically; (-1, -1) for none.
  platform::Vector2 latestItemPositionH{-1, -1};
  platform::Vector2 latestItemPositionV{-1, -1};
  int color = 0;
  ItemsTypes nextType = ItemsTypes::NONE;
  Item* triggerItem = nullptr;
  platform::Vector2 dir{};
  Item* mainSearchItem = nullptr;

  Item* AddingItem() const { return addingItem; }
  // Adds the item and counts it: a step to another column counts horizontally, a step to
  // another row vertically; a step off the line counted so far starts that count again.
  void AddingItem(Item* value);
  // Adds every item of the list, then CorrectCombine(); with no list nothing changes.
  Combine& ConvertToCombine(const std::vector<Item*>* list);
  // hCount = distinct columns, vCount = distinct rows; when those are equal (and not 0),
  // the largest number of items sharing one row and one column instead.
  void CorrectCombine();
  // Back to a new combination, keeping the item list's storage.
  void Reset();
};

}  // namespace Quillet::Scripts::System::Combiner
