#pragma once
// Resources by path from the content folder, as the game looks them up:
// "Levels/Level_7" is content/Levels/Level_7.json, "Localization/English" is
// content/Localization/English.txt. Templates and parsed JSON are cached after their first load.
#include "platform/Content.h"
#include "platform/Template.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace Resources {
void SetRoot(const std::filesystem::path& contentDir);
const std::filesystem::path& Root();
// The file behind a resource path with the given extension (".json", ".txt").
std::filesystem::path FileOf(std::string_view resourcePath, std::string_view ext = ".json");
bool Exists(std::string_view resourcePath, std::string_view ext = ".json");
// Parsed JSON; a missing file gives nothing silently unless errs is given, a malformed one
// is reported (to errs when given, logged always). What was parsed is kept with the text
// it was parsed from and handed out again (a copy) while the file reads the same.
std::optional<nlohmann::json> LoadJson(std::string_view resourcePath, ContentErrors* errs = nullptr);
std::optional<std::string> LoadText(std::string_view resourcePath, std::string_view ext = ".txt");
// A template, cached; null (and logged) when missing or malformed.
TemplatePtr LoadTemplate(std::string_view resourcePath);
// Resource paths of the files directly in a folder ("Levels" -> "Levels/Level_1", ...),
// sorted; extension filter like ".json".
std::vector<std::string> List(std::string_view folder, std::string_view ext = ".json");
// Parses every JSON file under the content folder into the cache above: a process that
// forks short-lived children (the simulator's workers) reads the content once, not once
// a child.
void Preload();
void ClearCache();
}  // namespace Resources

}  // namespace platform
