/*
 * Decides the win by comparing the score with a threshold from the level data; no sub-target is
 * read, and the counts it reports are a threshold, not an amount left.
 */
#include "targets/Stars.h"

#include "level/LevelData.h"
#include "turn/LevelManager.h"
#include "platform/Log.h"
#include "level/TargetKinds.h"

namespace Quillet::Scripts::TargetScripts {

int Stars::GetDestinationCount() {
  const auto& level = Level::LevelData::THIS;
  return level ? level->star1 : 0;
}

bool Stars::IsTotalTargetReached() {
  const Core::LevelManager* lm = Core::LevelManager::THIS.get();
  // Without a controller or level data the target is not reached.
  return lm && lm->levelData && Core::LevelManager::Score >= lm->levelData->star3;
}

void Stars::DestroyEvent(platform::GameObject* obj) {
  platform::Log::Info("{}", obj ? obj->name : std::string("null"));
}

}  // namespace Quillet::Scripts::TargetScripts
