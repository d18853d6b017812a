#pragma once
// The gold target: collect every gold piece of the field in play. A piece of any shape
// lies on the top-left cell of its rectangle as one layer of kind GoldSquare; it is
// collected when it is released and destroyed like a block. Progress is counted live on
// the field in play; the level is won when no field holds a piece.
#include "targets/BlockTarget.h"

namespace Quillet::Scripts::TargetScripts {

class GoldSquare : public BlockTarget<GoldSquare> {
 public:
  static constexpr SquareTypes kKind = SquareTypes::GoldSquare;
  static constexpr BlockCounts::FlightFrom kFlight = BlockCounts::FlightFrom::Cell;

  // Gold layers on the field in play (what the goal icon shows).
  int GetDestinationCount() override { return GetDestinationCountSublevel(); }
  // The gold pieces of every shape recorded over all fields.
  void InitTarget() override;
  // The whole level is won only when no field holds gold any more: a level of two fields
  // is not won on the first field's pieces alone (the field in play moves on instead).
  bool IsTotalTargetReached() override;
};

}  // namespace Quillet::Scripts::TargetScripts
