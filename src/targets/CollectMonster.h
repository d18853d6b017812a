#pragma once
// The monster target: catch so many monsters. `amount` is what is still needed; a
// destroyed monster lowers it once per sub-target of the level, and no sub-target count
// changes.
#include "level/Target.h"

namespace Quillet::Scripts::TargetScripts {

class CollectMonster : public TargetSystem::TargetKind<CollectMonster> {
 public:
  int GetDestinationCount() override { return destAmount; }
  int GetDestinationCountSublevel() override { return destAmount; }
  void InitTarget() override;
  int CountTarget() override { return amount; }
  int GetCount(const std::string&) override { return CountTarget(); }
  int CountTargetSublevel() override { return amount; }
  void FulfillTarget(std::span<Items::Item* const> items) override;
  void FulfillTarget(std::span<Blocks::Square* const>) override {}
  void DestroyEvent(platform::GameObject*) override {}
  bool IsTargetReachedSublevel() override { return amount < 1; }
  bool IsTotalTargetReached() override { return amount < 1; }
};

}  // namespace Quillet::Scripts::TargetScripts
