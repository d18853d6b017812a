#pragma once
// Finds the stored record of a level by number and copies it.
#include "level/LevelData.h"
#include "platform/Content.h"

#include <memory>

namespace Quillet::Scripts::System {

class ScriptableLevelManager {
 public:
  // The level's own asset ("Levels/Level_" + level) when there is one, otherwise
  // position level - 1 of the level list; the record found is returned as
  // DeepCopy(level). Null when there is no record ("level 42: no record (...)") or the
  // record has problems; both are reported to errs (logged when errs is null).
  static std::shared_ptr<Level::LevelData> LoadLevel(int level, platform::ContentErrors* errs = nullptr);
};

}  // namespace Quillet::Scripts::System
