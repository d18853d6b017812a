#pragma once
// Shared pieces of the target kind tests: a sub-target from a template path and an icon
// sprite, and a level of the turn world played with a real target kind.
#include "../turn/TurnFixture.h"

#include "platform/Resources.h"
#include "level/Target.h"

#include <memory>
#include <string>

namespace kinds_test {

using namespace turn_test;  // NOLINT: the board and turn vocabulary
using Quillet::Scripts::TargetScripts::TargetKinds;
using Quillet::Scripts::TargetScripts::TargetSystem::Target;

inline std::shared_ptr<SubTargetContainer> Sub(const std::string& templatePath, int count, const std::string& icon) {
  return std::make_shared<SubTargetContainer>(platform::Resources::LoadTemplate(templatePath), count,
                                              Quillet::Scripts::AssetRef::Sprite(icon));
}

// The target object of the level being played.
inline Target* Played(const TurnWorld& w) {
  return w.lm->levelData ? w.lm->levelData->targetObject.get() : nullptr;
}

// Makes the world's level one of the named kind with one sub-target.
inline void UseKind(TurnWorld& w, const std::string& kind, const std::string& templatePath, int count,
                    const std::string& icon) {
  w.stored->target.name = kind;
  w.stored->subTargetsContainers = {Sub(templatePath, count, icon)};
}

}  // namespace kinds_test

namespace kinds_test {

// Starts a shipped level (content/Levels/Level_<n>.json) through the level start.
inline bool StartShipped(TurnWorld& w, int level) {
  LevelManager::LevelSource = nullptr;
  platform::PlayerPrefs::SetInt("OpenLevel", level);
  w.lm->gameStatus(GameState::PrepareGame);
  return w.engine.RunUntil([&w] { return w.lm->gameStatus() == GameState::Playing; }, 20.f);
}

}  // namespace kinds_test

namespace kinds_test {

using Quillet::Scripts::Level::FieldBoard;

// A board world whose level record is also the record the target kinds read
// (LevelData::THIS), with the target made from the kind table.
class KindWorld : public board_test::BoardWorld {
 public:
  // The world's teardown clears LevelData::THIS.
  explicit KindWorld(uint64_t seed = 1) : BoardWorld(seed) { LevelData::THIS = level; }

  // A target of the named kind with these sub-targets, initialised as a level start does.
  std::shared_ptr<Target> MakeTarget(const std::string& kind, std::vector<std::shared_ptr<SubTargetContainer>> subs) {
    level->target.name = kind;
    level->subTargetsContainers = subs;
    auto t = TargetKinds::Create(kind);
    if (!t) return nullptr;
    t->subTargetContainers = std::move(subs);
    t->InitTarget();
    level->targetObject = t;
    return t;
  }
};

}  // namespace kinds_test

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kinds_test {

// A folder removed when the run ends.
struct RunFolder {
  std::filesystem::path path;
  ~RunFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// The content folder as the block kinds need it: the thriving block template carries the
// ThrivingBlock component and the pool keeps spirals in its "Spirals" group. A copy made
// once per run; already-fitting content is copied unchanged.
inline const std::filesystem::path& KindsContent() {
  namespace fs = std::filesystem;
  static const RunFolder dir{[] {
    const fs::path d = fs::temp_directory_path() / ("gd-kinds-content-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::copy(GD_CONTENT_DIR, d, fs::copy_options::recursive);
    const fs::path thriving = d / "Blocks" / "ThrivingBlock.json";
    nlohmann::json t = nlohmann::json::parse(std::ifstream(thriving));
    for (auto& c : t["components"])
      if (c.value("type", "") == "Square") c["type"] = "ThrivingBlock";
    std::ofstream(thriving) << t.dump(2);
    const fs::path pool = d / "Scriptable" / "PoolSettings.json";
    nlohmann::json p = nlohmann::json::parse(std::ifstream(pool));
    for (auto& entry : p["itemsToPool"])
      if (entry.value("objectToPool", "") == "Items/Spiral") entry["poolName"] = "Spirals";
    std::ofstream(pool) << p.dump(2);
    return d;
  }()};
  return dir.path;
}

// Uses KindsContent() while it lives (made after a world, which sets its own root).
struct KindsContentScope {
  KindsContentScope() { Use(KindsContent()); }
  ~KindsContentScope() { Use(GD_CONTENT_DIR); }
  static void Use(const std::filesystem::path& root) {
    platform::Resources::SetRoot(root);
    platform::Resources::ClearCache();
  }
};

}  // namespace kinds_test
