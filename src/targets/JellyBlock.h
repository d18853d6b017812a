#pragma once
// The jelly target: cover every open cell of every field with jelly. Jelly spreads from
// a cell that shows it to the other cells destroyed with it; once laid it stays, so the
// jelly count only rises.
#include "level/Target.h"

namespace Quillet::Scripts::TargetScripts {

class JellyBlock : public TargetSystem::TargetKind<JellyBlock> {
 public:
  // Open cells over all fields.
  int GetDestinationCount() override;
  // Open cells of the field in play.
  int GetDestinationCountSublevel() override;
  void InitTarget() override;
  // Jelly layers over all fields.
  int CountTarget() override;
  // Cells still to cover, whatever the sprite.
  int GetCount(const std::string&) override { return GetDestinationCount() - CountTarget(); }
  // Jelly layers on the field in play.
  int CountTargetSublevel() override;
  void FulfillTarget(std::span<Items::Item* const>) override {}
  void FulfillTarget(std::span<Blocks::Square* const> squares) override;
  void FulfillTargets(std::span<Blocks::Square* const> squares) override;
  void DestroyEvent(platform::GameObject*) override {}
  bool IsTargetReachedSublevel() override { return CountTargetSublevel() >= GetDestinationCountSublevel(); }
  bool IsTotalTargetReached() override { return CountTarget() >= GetDestinationCount(); }
};

}  // namespace Quillet::Scripts::TargetScripts
