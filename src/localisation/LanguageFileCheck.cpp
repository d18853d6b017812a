// The content check of the language files, run by `glimmerdale levels check`.
#include "level/ContentCheck.h"
#include "localisation/LanguageFile.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>
#include <fmt/format.h>

#include <climits>
#include <utility>
#include <vector>

namespace Quillet::Scripts::Localization {

namespace {
constexpr std::string_view kFolder = "Localization";
constexpr std::string_view kCatalogue = "Levels/TargetEditorScriptable";
constexpr std::string_view kLevelList = "Levels/LevelScriptable";
// A level's tutorial text is shown in every language the game has a file for.
void CheckTutorialTexts(const std::vector<std::pair<std::string, LanguageTable>>& tables, platform::ContentErrors& errs) {
  // Checks one level against every table. `where` prefixes the reported field: empty for a level
  // in its own file, "levels[3]." for a list entry, which gives "levels[3].tutorial.text".
  auto check = [&](const nlohmann::json& level, const std::string& file, const std::string& where) {
    if (!level.is_object() || !level.contains("tutorial") || !level["tutorial"].is_object()) return;
    const auto& t = level["tutorial"];
    if (!t.contains("text") || !t["text"].is_number_integer()) return;  // the level check reports it
    const long long id = t["text"].get<long long>();
    for (const auto& [languageFile, table] : tables) {
      // The range test comes before the cast, because 4294967297 would otherwise narrow to 1 and
      // match an unrelated text. An id out of range, an absent id and an empty text all count as
      // missing.
      auto it = id >= INT_MIN && id <= INT_MAX ? table.texts.find(int(id)) : table.texts.end();
      if (it == table.texts.end() || it->second.empty())
        errs.Add(file, where + "tutorial.text", fmt::format("no text for id {} in {}", id, languageFile));
    }
  };
  for (const std::string& path : platform::Resources::List("Levels")) {
    // The catalogue and the level list share the folder but are not single levels; the list's
    // entries are checked one by one below.
    if (path == kCatalogue || path == kLevelList) continue;
    if (auto j = platform::Resources::LoadJson(path)) check(*j, path + ".json", "");
  }
  if (auto list = platform::Resources::LoadJson(kLevelList); list && list->is_object() && list->contains("levels") &&
                                                               (*list)["levels"].is_array()) {
    const auto& levels = (*list)["levels"];
    for (size_t i = 0; i < levels.size(); ++i)
      check(levels[i], std::string(kLevelList) + ".json", fmt::format("levels[{}].", i));
  }
}
}  // namespace

void CheckLanguageFiles(platform::ContentErrors& errs) {
  const auto paths = platform::Resources::List(kFolder, ".txt");
  if (paths.empty()) return;  // a content folder without translations shows authored texts

  const std::string englishFile = LanguageResourcePath(SystemLanguage::English) + ".txt";
  std::optional<LanguageTable> english;
  std::vector<std::pair<std::string, LanguageTable>> tables;  // file, texts
  for (const std::string& path : paths) {
    const std::string file = path + ".txt";
    // Listed paths carry no extension: "Localization/German" gives the name "German" once the 12
    // characters of the folder and the slash are dropped.
    const std::string name = path.substr(kFolder.size() + 1);
    auto language = LanguageFromName(name);
    // The file is still read and parsed after this report, so its damaged lines are reported too,
    // but it stays out of `tables` and no tutorial text is demanded of it.
    if (!language)
      errs.Add(file, "", fmt::format("'{}' is not a language name, so the game never loads this file", name));
    auto text = platform::Resources::LoadText(path);
    if (!text) {
      errs.Add(file, "", "cannot be read");
      continue;
    }
    LanguageTable table = ParseLanguageFile(*text);
    for (const auto& p : table.problems) errs.Add(file, fmt::format("line {}", p.line), p.reason);
    // The copy has to be made before the next line moves the table away.
    if (language == SystemLanguage::English) english = table;
    if (language) tables.emplace_back(file, std::move(table));
  }
  // Runs ahead of the English test, whose early return would otherwise keep the other languages'
  // tutorial texts from being checked.
  CheckTutorialTexts(tables, errs);
  if (!english) {
    errs.Add(englishFile, "", "file not found; every language without a file falls back to it");
    return;
  }

  // The goal texts of the target catalogue must be in the fallback language. (The level
  // check reports a missing or malformed catalogue.)
  auto catalogue = platform::Resources::LoadJson(kCatalogue);
  if (!catalogue || !catalogue->is_object() || !catalogue->contains("targets") || !(*catalogue)["targets"].is_array())
    return;
  const auto& targets = (*catalogue)["targets"];
  for (size_t i = 0; i < targets.size(); ++i) {
    for (const char* key : {"descriptionLocalizationRefrence", "failedLocalizationRefrence"}) {
      // Only ids written in the catalogue are looked up; an entry without the key, or with a value
      // that is no integer, asks nothing of the English file.
      if (!targets[i].is_object() || !targets[i].contains(key) || !targets[i][key].is_number_integer()) continue;
      int id = targets[i][key].get<int>();
      if (!english->texts.contains(id))
        errs.Add(englishFile, "",
                 fmt::format("no text for id {} (targets[{}].{} of {}.json)", id, i, key, kCatalogue));
    }
  }
}

}  // namespace Quillet::Scripts::Localization

