/*
 * Finds and reads level records from their two stores, the single assets and the list. Both hand
 * the JSON to Format::ReadLevel together with the file, the place inside it and the level number,
 * so that problems can be located. Nothing is cached: each call that needs a stored file loads it
 * again.
 */
#include "level/LevelContainer.h"

#include "level/LevelFormat.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace Quillet::Scripts::Level {

std::string LevelContainer::ResourcePath(int level) { return std::string(kPathPrefix) + std::to_string(level); }

std::optional<int> LevelContainer::LevelOf(std::string_view path) {
  if (!path.starts_with(kPathPrefix)) return std::nullopt;
  std::string_view digits = path.substr(kPathPrefix.size());
  // Nine digits fit an int. A leading zero is refused because "Level_07" would otherwise be a
  // second name for level 7, which ResourcePath writes as "Level_7".
  if (digits.empty() || digits.size() > 9 || digits.front() == '0') return std::nullopt;
  int n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The end test rejects trailing text: for "7b" the conversion succeeds with 7 but stops at the
  // "b".
  if (ec != std::errc() || end != digits.data() + digits.size() || n > kMaxLevel) return std::nullopt;
  return n;
}

bool LevelContainer::Exists(int level) { return level > 0 && level <= kMaxLevel && platform::Resources::Exists(ResourcePath(level)); }

std::optional<LevelContainer> LevelContainer::Load(int level, platform::ContentErrors& errs,
                                                   const TargetEditorScriptable* catalogue) {
  // Testing first lets a missing asset return without adding to errs, so a caller can tell it from
  // a broken one.
  if (!Exists(level)) return std::nullopt;
  const std::string path = ResourcePath(level);
  auto j = platform::Resources::LoadJson(path, &errs);
  if (!j) return std::nullopt;
  auto data = Format::ReadLevel(*j, {path + ".json", "", level, catalogue}, errs);
  if (!data) return std::nullopt;
  LevelContainer c;
  c.SetData(*data);
  return c;
}

namespace {
const std::string kListFile = std::string(LevelScriptable::kResourcePath) + ".json";

// The list's "levels" array, or null (reported) when the file is unusable.
const nlohmann::json* LevelsOf(const std::optional<nlohmann::json>& j, platform::ContentErrors& errs) {
  if (!j) return nullptr;
  if (!j->is_object() || !j->contains("levels") || !(*j)["levels"].is_array()) {
    errs.Add(kListFile, "levels", "expected { \"levels\": [ record, ... ] }");
    return nullptr;
  }
  // The pointer leads into j, so the caller must keep the document alive while it uses the array.
  return &(*j)["levels"];
}
}  // namespace

size_t LevelScriptable::Count(platform::ContentErrors& errs) {
  if (!platform::Resources::Exists(kResourcePath)) return 0;
  auto j = platform::Resources::LoadJson(kResourcePath, &errs);
  const nlohmann::json* levels = LevelsOf(j, errs);
  return levels ? levels->size() : 0;
}

std::optional<LevelData> LevelScriptable::LoadEntry(size_t position, platform::ContentErrors& errs,
                                                    const TargetEditorScriptable* catalogue) {
  if (!platform::Resources::Exists(kResourcePath)) return std::nullopt;
  auto j = platform::Resources::LoadJson(kResourcePath, &errs);
  const nlohmann::json* levels = LevelsOf(j, errs);
  if (!levels || position >= levels->size()) return std::nullopt;
  const std::string where = "levels[" + std::to_string(position) + "]";
  // Positions count from 0 and levels from 1: position 6 is read as level 7, while messages name
  // it "levels[6]".
  return Format::ReadLevel((*levels)[position], {kListFile, where, int(position) + 1, catalogue}, errs);
}

std::optional<LevelScriptable> LevelScriptable::Load(platform::ContentErrors& errs, const TargetEditorScriptable* catalogue) {
  if (!platform::Resources::Exists(kResourcePath)) return std::nullopt;
  auto j = platform::Resources::LoadJson(kResourcePath, &errs);
  const nlohmann::json* levels = LevelsOf(j, errs);
  if (!levels) return std::nullopt;
  // A document with one key has just "levels", as LevelsOf checked. Keys that begin with an
  // underscore pass without a report.
  if (j->size() > 1)
    for (auto it = j->begin(); it != j->end(); ++it)
      if (it.key() != "levels" && !it.key().starts_with("_")) errs.Add(kListFile, it.key(), "unknown field");
  LevelScriptable list;
  for (size_t i = 0; i < levels->size(); ++i) {
    const std::string where = "levels[" + std::to_string(i) + "]";
    // Leaving out a bad record moves the later ones up, so an index in the result need not be the
    // level number minus one.
    if (auto d = Format::ReadLevel((*levels)[i], {kListFile, where, int(i) + 1, catalogue}, errs))
      list.levels.push_back(std::move(*d));
  }
  return list;
}

}  // namespace Quillet::Scripts::Level
