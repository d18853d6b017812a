/*
 * Starts the wire target by setting its first count through BlockCounts.
 */
#include "targets/WireBlock.h"

#include "level/LevelData.h"
#include "level/TargetKinds.h"

namespace Quillet::Scripts::TargetScripts {

void WireBlock::InitTarget() {
  BlockCounts::SetFirstCount(*this, 2);
}

}  // namespace Quillet::Scripts::TargetScripts
