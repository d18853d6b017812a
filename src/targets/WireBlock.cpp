#include "targets/WireBlock.h"

#include "level/LevelData.h"
#include "level/TargetKinds.h"

namespace Quillet::Scripts::TargetScripts {

GD_REGISTER_TARGET(WireBlock);

void WireBlock::InitTarget() {
  BlockCounts::SetFirstCount(*this, 2);
}

}  // namespace Quillet::Scripts::TargetScripts
