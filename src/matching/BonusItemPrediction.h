#pragma once
// interface stable
// Bonus prediction: a swap on the current field that would make a combination earning a
// wanted bonus kind (the tutorial points at it). The field is left as it was.
#include "items/ItemInterfaces.h"
#include "level/GameTypes.h"
#include "matching/BonusItemCombiner.h"
#include "platform/Math.h"

#include <array>
#include <vector>

namespace Quillet::Scripts::Level { class FieldBoard; }

namespace Quillet::Scripts::System::Combiner {

class BonusItemPrediction {
 public:
  static std::array<ItemTemplate, 25> strippedCombine;
  // The item to move for the last prediction found and the unit vector of its move
  // (from its scene position toward its partner's); left alone when none is found.
  static Items::Item* tipItem;
  static platform::Vector3 vDirection;

  // A swap on the current field that makes a combination of that kind: the combination's
  // items followed by the two swapped items; empty when there is none.
  static std::vector<Items::Item*> IsItemPredicted(ItemsTypes itemType);
  // Tries every cell with its right (right) or bottom neighbour, in field order.
  static std::vector<Items::Item*> PridictCombines(Level::FieldBoard& field, bool right, ItemsTypes itemType);
  // Both striped kinds count for either; any other kind must match exactly.
  static bool GetConditionByType(const Combine& x, ItemsTypes itemType);
};

}  // namespace Quillet::Scripts::System::Combiner
