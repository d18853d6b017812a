/*
 * Loads a level's stored record, publishes it class-wide, and derives a separate record for play
 * from it. Each of the two gets its own catalogue load followed by target initialisation.
 */
#include "level/LoadingManager.h"

#include "level/LevelContainer.h"
#include "level/ScriptableLevelManager.h"
#include "platform/Resources.h"

namespace Quillet::Scripts::Level {

std::shared_ptr<LevelData> LoadingManager::LoadlLevel(int currentLevel, const std::shared_ptr<LevelData>& /*levelData*/,
                                                      platform::ContentErrors* errs) {
  auto stored = System::ScriptableLevelManager::LoadLevel(currentLevel, errs);
  // Assigned before the null test, so a failed load also clears the record of the previous level.
  LevelData::THIS = stored;
  if (!stored) return nullptr;
  stored->LoadTargetObject();
  stored->InitTargetObjects();
  return stored;
}

std::shared_ptr<LevelData> LoadingManager::LoadForPlay(int currentLevel, const std::shared_ptr<LevelData>& levelData,
                                                       platform::ContentErrors* errs) {
  auto stored = LoadlLevel(currentLevel, levelData, errs);
  if (!stored) return nullptr;
  // When this copy is rejected below for lack of a target object, LevelData::THIS still holds the
  // stored record.
  auto play = stored->DeepCopyForPlay(currentLevel);
  play->LoadTargetObject();
  play->InitTargetObjects();
  // Without a target object ("Check the target name or create class ..." is logged)
  // the level cannot be played.
  if (!play->targetObject) return nullptr;
  return play;
}

// Counts matching paths and does not look for the highest number: levels 1, 2 and 5 give 3.
int LoadingManager::GetLastLevelNum() {
  int n = 0;
  for (const auto& path : platform::Resources::List("Levels"))
    if (LevelContainer::LevelOf(path)) ++n;
  return n;
}

}  // namespace Quillet::Scripts::Level
