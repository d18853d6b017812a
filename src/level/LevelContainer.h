#pragma once
// The stored containers of level records: one asset per level at "Levels/Level_<N>"
// (the file is the record itself), and the level list at "Levels/LevelScriptable",
// { "levels": [ record, ... ] }, where position N - 1 holds level N.
#include "level/LevelData.h"
#include "platform/Content.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillet::Scripts::Level {

class LevelContainer {
 public:
  static constexpr std::string_view kPathPrefix = "Levels/Level_";
  // Level numbers run from 1 to this; a file numbered beyond is no level record.
  static constexpr int kMaxLevel = 99999;
  // "Levels/Level_7": the number in decimal, no padding.
  static std::string ResourcePath(int level);
  // The level number of such a path ("Levels/Level_7" -> 7), or nothing.
  static std::optional<int> LevelOf(std::string_view resourcePath);

  LevelData levelData;
  void SetData(const LevelData& data) { levelData = data; }

  // Whether level N has its own asset.
  static bool Exists(int level);
  // The asset of level N; nothing when it is missing (silently) or has problems
  // (reported to errs).
  static std::optional<LevelContainer> Load(int level, platform::ContentErrors& errs,
                                            const TargetEditorScriptable* catalogue);
};

class LevelScriptable {
 public:
  static constexpr std::string_view kResourcePath = "Levels/LevelScriptable";

  std::vector<LevelData> levels;

  // The number of records in the stored list (0 when there is none or it is unreadable).
  static size_t Count(platform::ContentErrors& errs);
  // The record at `position` (0-based) of the stored list: nothing when the list is
  // missing or shorter (silently), or when it or the record has problems (reported to
  // errs).
  static std::optional<LevelData> LoadEntry(size_t position, platform::ContentErrors& errs,
                                            const TargetEditorScriptable* catalogue);
  // The whole list; records with problems are reported and left out.
  static std::optional<LevelScriptable> Load(platform::ContentErrors& errs, const TargetEditorScriptable* catalogue);
};

}  // namespace Quillet::Scripts::Level
