#pragma once
// The score target: reach the level's third star threshold. It keeps no count of its
// own; its icons hide themselves.
#include "level/Target.h"

namespace Quillet::Scripts::TargetScripts {

class Stars : public TargetSystem::TargetKind<Stars> {
 public:
  int GetDestinationCount() override;
  int GetDestinationCountSublevel() override { return GetDestinationCount(); }
  void InitTarget() override {}
  int CountTarget() override { return GetDestinationCount(); }
  int GetCount(const std::string&) override { return GetDestinationCount(); }
  int CountTargetSublevel() override { return GetDestinationCount(); }
  void FulfillTarget(std::span<Items::Item* const>) override {}
  void FulfillTarget(std::span<Blocks::Square* const>) override {}
  void DestroyEvent(platform::GameObject* obj) override;
  bool IsTargetReachedSublevel() override { return IsTotalTargetReached(); }
  bool IsTotalTargetReached() override;
};

}  // namespace Quillet::Scripts::TargetScripts
