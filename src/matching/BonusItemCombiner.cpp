#include "matching/BonusItemCombiner.h"

#include "matching/Combine.h"

namespace Quillet::Scripts::System::Combiner {

BonusItemCombiner::BonusItemCombiner() { FillPatterns(); }

void BonusItemCombiner::FillPatterns() {
  // The patterns are carried by the bonus item templates' pattern components; until
  // those exist the table stays empty.
  bonusCombinesPatterns.clear();
  bonusCombineListCount = int(bonusCombinesPatterns.size());
}

ItemsTypes BonusItemCombiner::GetBonusCombine(const Combine&, std::vector<ItemTemplate>& foundItems, bool& found,
                                              ItemsTypes) {
  foundItems.clear();
  found = false;
  return ItemsTypes::NONE;
}

}  // namespace Quillet::Scripts::System::Combiner
