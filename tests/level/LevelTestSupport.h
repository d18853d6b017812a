#pragma once
// A throw-away content folder written inline by a test, and a target kind that records
// what is done to it.
#include "level/LevelData.h"
#include "platform/Resources.h"
#include "level/Target.h"
#include "level/TargetComponent.h"
#include "level/TargetKinds.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace level_test {

namespace fs = std::filesystem;

// While alive, the resource root is a fresh temporary folder.
class TempContent {
 public:
  TempContent() {
    static std::atomic<int> n{0};
    root_ = fs::temp_directory_path() /
            ("gd-level-test-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::remove_all(root_);
    fs::create_directories(root_);
    platform::Resources::SetRoot(root_);
  }
  ~TempContent() {
    platform::Resources::SetRoot(GD_CONTENT_DIR);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  TempContent(const TempContent&) = delete;
  TempContent& operator=(const TempContent&) = delete;

  // Writes content/<resourcePath>.json.
  void Write(const std::string& resourcePath, const std::string& text) const {
    fs::path f = root_ / (resourcePath + ".json");
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary) << text;
    platform::Resources::ClearCache();
  }
  void Write(const std::string& resourcePath, const nlohmann::json& j) const { Write(resourcePath, j.dump(2)); }
  void Remove(const std::string& resourcePath) const { fs::remove(root_ / (resourcePath + ".json")); }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// A minimal template: name, tag and a child sprite.
inline nlohmann::json SpriteTemplate(const std::string& name, const std::string& tag, const std::string& sprite) {
  return {{"name", name},
          {"tag", tag},
          {"children", {{{"name", "Sprite"}, {"components", {{{"type", "SpriteRenderer"}, {"sprite", sprite}}}}}}}};
}

// Records the calls the level data makes on its target.
class ProbeTarget : public Quillet::Scripts::TargetScripts::TargetSystem::TargetKind<ProbeTarget> {
 public:
  struct Journal {
    int inits = 0;
    std::vector<std::string> destroyed;  // names of the objects reported
    std::vector<const ProbeTarget*> initialised;
    void Clear() { *this = Journal(); }
  };
  static Journal& journal() {
    static Journal j;
    return j;
  }

  int GetDestinationCount() override { return 0; }
  int GetDestinationCountSublevel() override { return 0; }
  void InitTarget() override {
    ++journal().inits;
    journal().initialised.push_back(this);
    for (auto& s : subTargetContainers) amount += s->count;
  }
  int CountTarget() override { return amount; }
  int GetCount(const std::string&) override { return amount; }
  int CountTargetSublevel() override { return amount; }
  void FulfillTarget(std::span<Quillet::Scripts::Items::Item* const>) override {}
  void FulfillTarget(std::span<Quillet::Scripts::Blocks::Square* const>) override {}
  void DestroyEvent(platform::GameObject* obj) override { journal().destroyed.push_back(obj ? obj->name : "(null)"); }
  bool IsTargetReachedSublevel() override { return amount < 1; }
  bool IsTotalTargetReached() override { return amount < 1; }
};

// The catalogue the tests' records refer to: ProbeTarget (counting Items/Item, made a
// kind here) and a kind that no class plays ("Ghost").
inline void WriteProbeCatalogue(const TempContent& c) {
  Quillet::Scripts::TargetScripts::TargetKinds::Register<ProbeTarget>("ProbeTarget");
  c.Write("Items/Item", SpriteTemplate("Item", "Item", "item_red"));
  c.Write("Levels/TargetEditorScriptable", nlohmann::json::parse(R"({
    "targets": [
      {"name": "ProbeTarget", "Description": "from the catalogue", "descriptionLocalizationRefrence": 7,
       "templates": ["Items/Item"]},
      {"name": "Ghost", "templates": ["Items/Item"]}
    ]})"));
}

// A small valid record: 3 x 3 empty cells, the probe target, counts as given.
inline nlohmann::json ProbeLevel(std::vector<int> counts = {5}, int limit = 25) {
  nlohmann::json subs = nlohmann::json::array();
  for (int c : counts) subs.push_back({{"targetTemplate", "Items/Item"}, {"count", c}});
  return {{"target", {{"name", "ProbeTarget"}}},
          {"limit", limit},
          {"subTargetsContainers", subs},
          {"fields",
           {{{"maxRows", 3},
             {"maxCols", 3},
             {"cellDefaults", {{"block", "EmptySquare"}, {"direction", {0, -1}}}},
             {"levelSquares", nlohmann::json::array({"EmptySquare", "EmptySquare", "EmptySquare", "EmptySquare",
                                                     "EmptySquare", "EmptySquare", "EmptySquare", "EmptySquare",
                                                     "EmptySquare"})}}}}};
}

}  // namespace level_test
