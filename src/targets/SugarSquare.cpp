/*
 * Starts the first sub-target's count at the number of cell records whose block is SugarSquare,
 * over all fields.
 */
#include "targets/SugarSquare.h"

#include "level/LevelData.h"
#include "level/TargetKinds.h"

namespace Quillet::Scripts::TargetScripts {

void SugarSquare::InitTarget() {
  BlockCounts::SetFirstCount(*this, BlockCounts::CountRecords([](const Level::SquareBlocks& cell) {
    return cell.block == SquareTypes::SugarSquare;
  }));
}

}  // namespace Quillet::Scripts::TargetScripts
