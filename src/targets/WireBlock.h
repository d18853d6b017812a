#pragma once
// The wire target: cut every wire on every field. Progress is counted live: the
// targeted wires still present.
#include "targets/BlockTarget.h"

namespace Quillet::Scripts::TargetScripts {

class WireBlock : public BlockTarget<WireBlock> {
 public:
  static constexpr SquareTypes kKind = SquareTypes::WireBlock;
  static constexpr BlockCounts::FlightFrom kFlight = BlockCounts::FlightFrom::Cell;

  void InitTarget() override;
};

}  // namespace Quillet::Scripts::TargetScripts
