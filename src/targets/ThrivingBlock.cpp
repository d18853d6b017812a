/*
 * Starts the thriving block target by setting its first count through BlockCounts.
 */
#include "targets/ThrivingBlock.h"

#include "level/LevelData.h"
#include "level/TargetKinds.h"

namespace Quillet::Scripts::TargetScripts {

void ThrivingBlock::InitTarget() {
  BlockCounts::SetFirstCount(*this, 2);
}

}  // namespace Quillet::Scripts::TargetScripts
