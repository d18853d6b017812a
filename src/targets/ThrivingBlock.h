#pragma once
// The thriving block target: clear every thriving block, including those grown during
// play. Progress is counted live: the targeted blocks still present.
#include "targets/BlockTarget.h"

namespace Quillet::Scripts::TargetScripts {

class ThrivingBlock : public BlockTarget<ThrivingBlock> {
 public:
  static constexpr SquareTypes kKind = SquareTypes::ThrivingBlock;
  static constexpr BlockCounts::FlightFrom kFlight = BlockCounts::FlightFrom::Cell;

  void InitTarget() override;
};

}  // namespace Quillet::Scripts::TargetScripts
