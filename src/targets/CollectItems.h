#pragma once
// The colour target: destroy so many items of given colours. `amount` is what is still
// needed over all colours; each sub-target's preCount falls as soon as a collection is
// decided and its count when the collected item's flight reaches the icon.
#include "level/Target.h"

namespace Quillet::Scripts::TargetScripts {

class CollectItems : public TargetSystem::TargetKind<CollectItems> {
 public:
  int GetDestinationCount() override { return destAmount; }
  int GetDestinationCountSublevel() override { return destAmount; }
  void InitTarget() override;
  int CountTarget() override { return amount; }
  int GetCount(const std::string& spriteName) override;
  int CountTargetSublevel() override { return amount; }
  void FulfillTarget(std::span<Items::Item* const> items) override;
  void FulfillTarget(std::span<Blocks::Square* const>) override {}
  void DestroyEvent(platform::GameObject*) override {}
  bool IsTargetReachedSublevel() override { return amount < 1; }
  bool IsTotalTargetReached() override { return amount < 1; }
};

}  // namespace Quillet::Scripts::TargetScripts
