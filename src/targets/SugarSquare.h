#pragma once
// The sugar target: clear every sugar layer on every field. Progress is counted live:
// the targeted layers still present.
#include "targets/BlockTarget.h"

namespace Quillet::Scripts::TargetScripts {

class SugarSquare : public BlockTarget<SugarSquare> {
 public:
  static constexpr SquareTypes kKind = SquareTypes::SugarSquare;
  static constexpr BlockCounts::FlightFrom kFlight = BlockCounts::FlightFrom::Cell;

  void InitTarget() override;
};

}  // namespace Quillet::Scripts::TargetScripts
