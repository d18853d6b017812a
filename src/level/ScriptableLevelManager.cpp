#include "level/ScriptableLevelManager.h"

#include "level/LevelContainer.h"

namespace Quillet::Scripts::System {

using Level::LevelContainer;
using Level::LevelData;
using Level::LevelScriptable;
using Level::TargetEditorScriptable;

std::shared_ptr<LevelData> ScriptableLevelManager::LoadLevel(int level, platform::ContentErrors* errs) {
  platform::ContentErrors local;
  platform::ContentErrors& e = errs ? *errs : local;
  const size_t before = e.size();
  // Problems of the catalogue itself are logged when it is read; a level can still be
  // read without it (its target name is then checked against the known kinds).
  auto catalogue = TargetEditorScriptable::Load();

  std::optional<LevelData> stored;
  if (LevelContainer::Exists(level)) {
    // The level's own asset wins over the list, also when it is broken: a designer
    // fixing a level must not silently get the list's older copy.
    if (auto c = LevelContainer::Load(level, e, catalogue.get())) stored = std::move(c->levelData);
  } else if (level >= 1) {
    stored = LevelScriptable::LoadEntry(size_t(level - 1), e, catalogue.get());
  }
  if (!stored) {
    if (e.size() == before)
      e.Add("level " + std::to_string(level), "",
            "no record (neither " + LevelContainer::ResourcePath(level) + " nor position " + std::to_string(level) +
                " of " + std::string(LevelScriptable::kResourcePath) + ")");
    return nullptr;
  }
  return stored->DeepCopy(level);
}

}  // namespace Quillet::Scripts::System
