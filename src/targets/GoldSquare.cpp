/*
 * Takes the starting count from the level record, where a piece may be stored under any of four
 * shape kinds, and judges the win from the built fields, where one layer kind stands for them all.
 */
#include "targets/GoldSquare.h"

#include "board/FieldBoard.h"
#include "level/LevelData.h"
#include "turn/LevelManager.h"
#include "level/TargetKinds.h"

namespace Quillet::Scripts::TargetScripts {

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

bool GoldSquare::IsTotalTargetReached() {
  const Core::LevelManager* lm = Core::LevelManager::THIS.get();
  // With no fields to sum, the live count for the field in play decides.
  if (!lm || lm->fieldBoards.empty()) return CountTarget() < 1;
  int left = 0;
  for (const Level::FieldBoard* f : lm->fieldBoards)
    if (f) left += f->CountSquaresByType(ToString(kKind));
  return left < 1;
}

}  // namespace Quillet::Scripts::TargetScripts
