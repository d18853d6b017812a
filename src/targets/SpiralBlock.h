#pragma once
// The spiral target: clear every spiral. Spirals are items kept by the object pool in
// its "Spirals" group; those still on a field are the active ones there.
#include "level/Target.h"

namespace Quillet::Scripts::TargetScripts {

class SpiralBlock : public TargetSystem::TargetKind<SpiralBlock> {
 public:
  // The sprite of the spiral icon the flights aim at.
  static constexpr const char* kIconSprite = "game_item_e";
  // The pool group that holds the spirals.
  static constexpr const char* kPoolGroup = "Spirals";

  // Active spirals.
  int GetDestinationCount() override;
  int GetDestinationCountSublevel() override { return GetDestinationCount(); }
  void InitTarget() override;
  int CountTarget() override { return GetDestinationCount(); }
  int GetCount(const std::string&) override { return CountTarget(); }
  int CountTargetSublevel() override { return GetDestinationCountSublevel(); }
  void FulfillTarget(std::span<Items::Item* const> items) override;
  void FulfillTarget(std::span<Blocks::Square* const>) override {}
  void DestroyEvent(platform::GameObject*) override {}
  bool IsTargetReachedSublevel() override { return CountTargetSublevel() < 1; }
  bool IsTotalTargetReached() override { return CountTarget() < 1; }
};

}  // namespace Quillet::Scripts::TargetScripts
