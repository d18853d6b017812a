#include "level/TargetEditorScriptable.h"

#include "level/LevelFormat.h"
#include "platform/Resources.h"
#include "platform/Template.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace Quillet::Scripts::TargetScripts::TargetSystem {

const TargetContainer* TargetEditorScriptable::Find(std::string_view name) const {
  for (const auto& t : targets)
    if (t.name == name) return &t;
  return nullptr;
}

int TargetEditorScriptable::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < targets.size(); ++i)
    if (targets[i].name == name) return int(i);
  return -1;
}

namespace {
// The catalogue read last, with the version of the file it was read from. Levels load
// it on every copy, so it is read again only when the file (or the content folder)
// changes.
struct Cached {
  std::string file;
  std::filesystem::file_time_type time{};
  std::uintmax_t size = 0;
  std::shared_ptr<const TargetEditorScriptable> catalogue;
  platform::ContentErrors problems;
};
Cached& Cache() {
  static auto* c = new Cached;  // never destroyed: records released at exit may still ask
  return *c;
}
}  // namespace

std::shared_ptr<const TargetEditorScriptable> TargetEditorScriptable::Load(platform::ContentErrors* errs) {
  namespace fs = std::filesystem;
  const fs::path file = platform::Resources::FileOf(kResourcePath);
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) {
    if (errs) errs->Add(std::string(kResourcePath) + ".json", "", "file not found");
    return nullptr;
  }
  auto time = fs::last_write_time(file, ec);
  auto size = fs::file_size(file, ec);
  Cached& c = Cache();
  if (c.file != file.string() || c.time != time || c.size != size) {
    c = Cached{file.string(), time, size, nullptr, {}};
    const std::string name = std::string(kResourcePath) + ".json";
    if (auto j = platform::Resources::LoadJson(kResourcePath, &c.problems)) {
      if (auto cat = Level::Format::ReadCatalogue(*j, name, c.problems))
        c.catalogue = std::make_shared<const TargetEditorScriptable>(std::move(*cat));
    }
  }
  if (errs) errs->Append(c.problems);
  return c.catalogue;
}

void TargetMono::Configure(platform::Settings& s) {
  if (!s.Has("targets")) return;
  platform::ContentErrors errs;
  errs.SetQuiet(true);
  nlohmann::json j = {{"targets", s.raw().at("targets")}};
  if (auto cat = Level::Format::ReadCatalogue(j, s.file(), errs)) targets = std::move(cat->targets);
  for (const auto& e : errs.all()) s.Fail(e.field, e.reason);
}

}  // namespace Quillet::Scripts::TargetScripts::TargetSystem
