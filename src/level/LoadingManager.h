#pragma once
// Turns a level number into the record that is played.
//
// Two records exist while a level runs: LevelData::THIS, the stored record with all its
// sub-targets, and the play copy the level controller keeps, with only the sub-targets
// that ask for something. Limits, moves and the current field are tracked on the play
// copy; target kinds that count the cells of all fields read LevelData::THIS.
#include "level/LevelData.h"
#include "platform/Content.h"

#include <memory>

namespace Quillet::Scripts::Level {

class LoadingManager {
 public:
  // LoadlLevel, then the play copy (DeepCopyForPlay) with its catalogue loaded and its
  // target initialised. Null when there is no record, the record has problems, or the
  // target kind cannot be made: the level cannot start. `levelData` is not used.
  static std::shared_ptr<LevelData> LoadForPlay(int currentLevel, const std::shared_ptr<LevelData>& levelData = nullptr,
                                                platform::ContentErrors* errs = nullptr);
  // Loads the stored record, publishes it as LevelData::THIS (null when there is none),
  // prepares its target, returns it. `levelData` is not used.
  static std::shared_ptr<LevelData> LoadlLevel(int currentLevel, const std::shared_ptr<LevelData>& levelData = nullptr,
                                               platform::ContentErrors* errs = nullptr);
  // The number of level assets ("Levels/Level_<N>") under "Levels".
  static int GetLastLevelNum();
};

}  // namespace Quillet::Scripts::Level
