// The content check of the language files, run by `glimmerdale levels check`.
#include "level/ContentCheck.h"
#include "localisation/LanguageFile.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>
#include <fmt/format.h>

namespace Quillet::Scripts::Localization {

namespace {
constexpr std::string_view kFolder = "Localization";
constexpr std::string_view kCatalogue = "Levels/TargetEditorScriptable";
}  // namespace

void CheckLanguageFiles(platform::ContentErrors& errs) {
  const auto paths = platform::Resources::List(kFolder, ".txt");
  if (paths.empty()) return;  // a content folder without translations shows authored texts

  const std::string englishFile = LanguageResourcePath(SystemLanguage::English) + ".txt";
  std::optional<LanguageTable> english;
  for (const std::string& path : paths) {
    const std::string file = path + ".txt";
    const std::string name = path.substr(kFolder.size() + 1);
    auto language = LanguageFromName(name);
    if (!language)
      errs.Add(file, "", fmt::format("'{}' is not a language name, so the game never loads this file", name));
    auto text = platform::Resources::LoadText(path);
    if (!text) {
      errs.Add(file, "", "cannot be read");
      continue;
    }
    LanguageTable table = ParseLanguageFile(*text);
    for (const auto& p : table.problems) errs.Add(file, fmt::format("line {}", p.line), p.reason);
    if (language == SystemLanguage::English) english = std::move(table);
  }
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
      if (!targets[i].is_object() || !targets[i].contains(key) || !targets[i][key].is_number_integer()) continue;
      int id = targets[i][key].get<int>();
      if (!english->texts.contains(id))
        errs.Add(englishFile, "",
                 fmt::format("no text for id {} (targets[{}].{} of {}.json)", id, i, key, kCatalogue));
    }
  }
}

}  // namespace Quillet::Scripts::Localization

