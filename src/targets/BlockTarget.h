#pragma once
// What the block targets share: the live counts read from the fields in play and the
// collection of a cell's top layer when it is destroyed. SolidBlock, SugarSquare,
// WireBlock and ThrivingBlock derive from BlockTarget<Kind>; each names its square kind
// and sets the starting count of its first sub-target in InitTarget.
#include "level/GameTypes.h"
#include "level/Target.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace Quillet::Scripts::Level {
class FieldBoard;
class SquareBlocks;
}  // namespace Quillet::Scripts::Level

namespace Quillet::Scripts::TargetScripts::BlockCounts {

// The field in play (null outside a level).
Level::FieldBoard* CurrentField();
// Position of the field in play among the level controller's fields (-1: none).
int CurrentFieldIndex();
// Scene objects carrying TargetComponent, summed over every field of the level.
int TargetedBlocks();
// Layers of the kind named `kind` on the field in play.
int LayersOnCurrentField(std::string_view kind);
// Cell records over all fields of the level record being played that satisfy `pred`.
int CountRecords(const std::function<bool(const Level::SquareBlocks&)>& pred);
// Sets the first sub-target's count (count only).
void SetFirstCount(TargetSystem::Target& target, int count);

// Where a collected block's flight starts.
enum class FlightFrom {
  // From the top layer's own scene object, at its scale, with its own picture.
  TopLayer,
  // From the cell, at the scale of its bottom layer, showing the top layer's picture.
  Cell,
};

// The cells among `squares` whose top layer is of `kind` fly to the target's icon: each
// raises `amount` and lowers its sub-target (the first whose template name the kind's
// name contains) when the flight lands.
void CollectBlocks(TargetSystem::Target& target, std::span<Blocks::Square* const> squares, SquareTypes kind,
                   FlightFrom from);

}  // namespace Quillet::Scripts::TargetScripts::BlockCounts

namespace Quillet::Scripts::TargetScripts {

// Derived supplies: static constexpr SquareTypes kKind, static constexpr
// BlockCounts::FlightFrom kFlight, and InitTarget.
template <class Derived>
class BlockTarget : public TargetSystem::TargetKind<Derived> {
 public:
  int GetDestinationCount() override { return BlockCounts::TargetedBlocks(); }
  int GetDestinationCountSublevel() override { return BlockCounts::LayersOnCurrentField(ToString(Derived::kKind)); }
  int CountTarget() override { return GetDestinationCount(); }
  int GetCount(const std::string&) override { return CountTarget(); }
  int CountTargetSublevel() override { return GetDestinationCountSublevel(); }
  void FulfillTarget(std::span<Items::Item* const>) override {}
  void FulfillTarget(std::span<Blocks::Square* const> squares) override {
    if (squares.empty()) return;
    BlockCounts::CollectBlocks(*this, squares, Derived::kKind, Derived::kFlight);
  }
  void DestroyEvent(platform::GameObject*) override {}
  bool IsTargetReachedSublevel() override { return CountTargetSublevel() < 1; }
  bool IsTotalTargetReached() override { return CountTarget() < 1; }
};

}  // namespace Quillet::Scripts::TargetScripts
