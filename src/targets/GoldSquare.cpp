#include "targets/GoldSquare.h"

#include "level/LevelData.h"
#include "level/TargetKinds.h"

namespace Quillet::Scripts::TargetScripts {

GD_REGISTER_TARGET(GoldSquare);

void GoldSquare::InitTarget() {
  BlockCounts::SetFirstCount(*this, BlockCounts::CountRecords([](const Level::SquareBlocks& cell) {
    switch (cell.block) {
      case SquareTypes::GoldSquare:
      case SquareTypes::GoldSquare1X2:
      case SquareTypes::GoldSquare2X2:
      case SquareTypes::GoldSquare2X3: return true;
      default: return false;
    }
  }));
}

}  // namespace Quillet::Scripts::TargetScripts
