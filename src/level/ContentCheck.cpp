/*
 * Checks the whole content folder and gathers the problems in one ContentErrors list. The
 * catalogue is read first because the level records are read against it; then come the levels, the
 * templates and last the registered checks. A part that throws is noted as a problem and the rest
 * still runs. Registered checks and data folders share one registry, so both have to be registered
 * before CheckContent runs. The stream version wraps the collecting one and prints what it found.
 */
#include "level/ContentCheck.h"
#include "platform/JsonRead.h"

#include "level/LevelContainer.h"
#include "level/LevelFormat.h"
#include "platform/Resources.h"
#include "platform/Template.h"
#include "level/TargetKinds.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace Quillet::Scripts::Level {

namespace fs = std::filesystem;
using TargetScripts::TargetKinds;

namespace {

// The map sorts the checks by name, so they run in that order however they were registered. The
// folder names are compared with the first part of a path below the content root.
struct Registry {
  std::map<std::string, ContentCheckFn> checks;
  std::set<std::string> dataFolders{"Levels", "Scriptable", "Localization"};
};
// The registry is built on the first call, so a registration made while another file's static
// objects are being set up finds it ready.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

// Returns the catalogue even when some of its names were reported; nullopt means that the file
// could not be loaded or that ReadCatalogue gave no result.
std::optional<TargetEditorScriptable> CheckCatalogue(platform::ContentErrors& errs, size_t& files) {
  const std::string file = std::string(TargetEditorScriptable::kResourcePath) + ".json";
  auto j = platform::Resources::LoadJson(TargetEditorScriptable::kResourcePath, &errs);
  if (!j) return std::nullopt;
  ++files;
  auto cat = Format::ReadCatalogue(*j, file, errs);
  if (!cat) return std::nullopt;
  for (size_t i = 0; i < cat->targets.size(); ++i) {
    const std::string& name = cat->targets[i].name;
    if (!TargetKinds::IsKnownKind(name)) {
      std::string known;
      for (auto k : TargetKinds::kKnownKinds) known += (known.empty() ? "" : ", ") + std::string(k);
      errs.Add(file, "targets[" + std::to_string(i) + "].name", "'" + name + "' is not a target kind (" + known + ")");
    }
  }
  // The loop above finds names outside the known set, this one finds kinds without an entry. One
  // misspelt name can therefore give two problems.
  for (auto kind : TargetKinds::kKnownKinds)
    if (!cat->Find(kind)) errs.Add(file, "targets", "no entry for the target kind '" + std::string(kind) + "'");
  return cat;
}

void CheckLevels(const TargetEditorScriptable* catalogue, platform::ContentErrors& errs, size_t& files) {
  std::set<int> assets;
  for (const auto& path : platform::Resources::List("Levels")) {
    if (path == TargetEditorScriptable::kResourcePath || path == LevelScriptable::kResourcePath) continue;
    auto level = LevelContainer::LevelOf(path);
    if (!level) {
      errs.Add(path + ".json", "", "not a level record name (expected Levels/Level_<number from 1 to " +
                                       std::to_string(LevelContainer::kMaxLevel) + ">, no leading zeros)");
      continue;
    }
    ++files;
    // The number is noted before the record is read, so a record with bad content is reported for
    // its own problems and not as a gap too.
    assets.insert(*level);
    if (auto j = platform::Resources::LoadJson(path, &errs))
      Format::ReadLevel(*j, {path + ".json", "", *level, catalogue}, errs);
  }
  size_t listed = 0;
  if (platform::Resources::Exists(LevelScriptable::kResourcePath)) {
    ++files;
    // Count includes positions whose record Load rejects and leaves out, so a bad entry in the
    // list does not look like a missing level below.
    listed = LevelScriptable::Count(errs);
    LevelScriptable::Load(errs, catalogue);
  }
  // Levels are played in order: every number up to the last one needs a record.
  int last = std::max(assets.empty() ? 0 : *assets.rbegin(), int(listed));
  if (last == 0)
    errs.Add("Levels", "", "no level records (neither Levels/Level_<N>.json nor Levels/LevelScriptable.json)");
  // A run of missing numbers is one line, however long.
  for (int n = 1; n <= last; ++n) {
    // With assets 1, 2 and 6 and three listed records, last is 6. The loop passes 1 to 3, starts a
    // run at 4, extends it to 5 and stops before 6, giving one line for levels 4 to 5.
    if (assets.contains(n) || size_t(n) <= listed) continue;
    int end = n;
    while (end < last && !assets.contains(end + 1) && size_t(end + 1) > listed) ++end;
    if (end == n)
      errs.Add("level " + std::to_string(n), "",
               "no record (neither " + LevelContainer::ResourcePath(n) + " nor position " + std::to_string(n) + " of " +
                   std::string(LevelScriptable::kResourcePath) + "), but level " + std::to_string(last) + " has one");
    else
      errs.Add("levels " + std::to_string(n) + " to " + std::to_string(end), "",
               "no records (neither Levels/Level_<N> files nor positions of " +
                   std::string(LevelScriptable::kResourcePath) + "), but level " + std::to_string(last) + " has one");
    n = end;
  }
}

void CheckTemplates(platform::ContentErrors& errs, size_t& files) {
  const fs::path root = platform::Resources::Root();
  std::error_code ec;
  std::vector<std::string> paths;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
    fs::path rel = it->path().lexically_relative(root);
    // The first part of "Levels/Level_7.json" is "Levels", which is skipped. A file directly in
    // the root has its own file name as first part, so it is taken as a template.
    if (rel.begin() == rel.end() || TheRegistry().dataFolders.contains(rel.begin()->string())) continue;
    // Resource paths carry no extension and use forward slashes on each platform, so
    // "Blocks/X.json" becomes "Blocks/X".
    paths.push_back((rel.parent_path() / rel.stem()).generic_string());
  }
  // A directory walk has no fixed order; sorting gives the same report for the same content.
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    ++files;
    auto j = platform::Resources::LoadJson(path, &errs);
    if (!j) continue;
    platform::Template t(path + ".json", *j);
    t.Validate(errs);
    // Layered blocks name their layers by path; the level data follows them.
    if (j->is_object() && j->contains("components") && (*j)["components"].is_array()) {
      const auto& comps = (*j)["components"];
      for (size_t k = 0; k < comps.size(); ++k) {
        const auto& c = comps[k];
        if (!c.is_object() || platform::Json::StringOr(c, "type", "") != "LayeredBlock") continue;
        const std::string at = "template.components[" + std::to_string(k) + "].layers";
        if (!c.contains("layers") || !c["layers"].is_array()) {
          errs.Add(path + ".json", at, "expected a list of layer template paths, bottom first");
          continue;
        }
        for (size_t i = 0; i < c["layers"].size(); ++i) {
          const auto& l = c["layers"][i];
          if (!l.is_string()) errs.Add(path + ".json", at + "[" + std::to_string(i) + "]", "expected a template path");
          else if (!platform::Resources::Exists(l.get<std::string>()))
            errs.Add(path + ".json", at + "[" + std::to_string(i) + "]", "no template at '" + l.get<std::string>() + "'");
        }
      }
    }
  }
}

}  // namespace

bool RegisterContentCheck(std::string name, ContentCheckFn check) {
  TheRegistry().checks[std::move(name)] = std::move(check);
  return true;
}

std::vector<std::string> ContentCheckNames() {
  std::vector<std::string> out;
  for (const auto& [name, fn] : TheRegistry().checks) out.push_back(name);
  return out;
}

bool RegisterDataFolder(std::string folder) {
  TheRegistry().dataFolders.insert(std::move(folder));
  return true;
}

size_t CheckContent(platform::ContentErrors& errs) {
  // This setting stays on the caller's object after the return.
  errs.SetQuiet(true);
  size_t files = 0;
  // Every reader reports rather than throws; should one still throw, the check says so and
  // goes on with the next part instead of ending the program.
  auto guarded = [&](const char* part, auto&& run) {
    try {
      run();
    } catch (const std::exception& e) {
      errs.Add(std::string("(") + part + ")", "", std::string("failed: ") + e.what());
    }
  };
  std::optional<TargetEditorScriptable> catalogue;
  guarded("target catalogue", [&] { catalogue = CheckCatalogue(errs, files); });
  // A null catalogue is passed on when reading it failed, so the levels are still checked. The
  // pointer refers to the local above, which outlives the call.
  guarded("levels", [&] { CheckLevels(catalogue ? &*catalogue : nullptr, errs, files); });
  guarded("templates", [&] { CheckTemplates(errs, files); });
  for (const auto& [name, check] : TheRegistry().checks) {
    try {
      check(errs);
    } catch (const std::exception& e) {
      errs.Add("(check " + name + ")", "", std::string("failed: ") + e.what());
    }
  }
  // Files read by registered checks are not in this number, since those checks receive just the
  // error list.
  return files;
}

int CheckContent(std::ostream& out) {
  platform::ContentErrors errs;
  size_t files = CheckContent(errs);
  for (const auto& e : errs.all()) out << e.ToString() << "\n";
  if (errs.empty()) out << "content ok (" << files << " files)\n";
  else out << errs.size() << (errs.size() == 1 ? " problem" : " problems") << "\n";
  return int(errs.size());
}

}  // namespace Quillet::Scripts::Level
