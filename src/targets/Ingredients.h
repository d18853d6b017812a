#pragma once
// The ingredient target: bring ingredients down to the bottom row. `amount` is what is
// still needed, `destAmount` the level's total; each field counts the ingredients
// collected while it was in play, and a field's part is done when its counter reaches
// the level's total.
#include "level/Target.h"

#include <vector>

namespace Quillet::Scripts::TargetScripts {

class Ingredients : public TargetSystem::TargetKind<Ingredients> {
 public:
  // One counter per field of the level, in the level controller's order.
  std::vector<int> fulledCountPerLevel;

  int GetDestinationCount() override { return destAmount; }
  int GetDestinationCountSublevel() override { return destAmount; }
  void InitTarget() override;
  int CountTarget() override { return amount; }
  // The count of the first sub-target whose icon shows this sprite; 0 for none.
  int GetCount(const std::string& spriteName) override;
  int CountTargetSublevel() override { return amount; }
  void FulfillTarget(std::span<Items::Item* const>) override {}
  void FulfillTarget(std::span<Blocks::Square* const>) override {}
  void DestroyEvent(platform::GameObject*) override {}
  bool IsTargetReachedSublevel() override;
  bool IsTotalTargetReached() override { return amount < 1; }
  // Collects the ingredients standing on the bottom row of the field in play.
  void CheckTargetItemsAfterDestroy() override;

 private:
  void ResetFieldCounters();
};

}  // namespace Quillet::Scripts::TargetScripts
