#pragma once
// The solid block target: break every solid block on every field. Progress is counted
// live: the targeted blocks still standing.
#include "targets/BlockTarget.h"

namespace Quillet::Scripts::TargetScripts {

class SolidBlock : public BlockTarget<SolidBlock> {
 public:
  static constexpr SquareTypes kKind = SquareTypes::SolidBlock;
  static constexpr BlockCounts::FlightFrom kFlight = BlockCounts::FlightFrom::TopLayer;

  void InitTarget() override;
};

}  // namespace Quillet::Scripts::TargetScripts
