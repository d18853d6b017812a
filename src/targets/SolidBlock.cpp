#include "targets/SolidBlock.h"

#include "level/LevelData.h"
#include "level/TargetKinds.h"

namespace Quillet::Scripts::TargetScripts {

void SolidBlock::InitTarget() {
  // A cell whose record has the block both as its block and as its obstacle counts once.
  BlockCounts::SetFirstCount(*this, BlockCounts::CountRecords([](const Level::SquareBlocks& cell) {
    return cell.block == SquareTypes::SolidBlock || cell.obstacle == SquareTypes::SolidBlock;
  }));
}

}  // namespace Quillet::Scripts::TargetScripts
