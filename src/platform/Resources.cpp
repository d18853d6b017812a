/*
 * Turns resource paths such as "Levels/Level_7" into files under one content root and reads them
 * as text, JSON or templates. Single files are reached through FileOf, which gives an empty path
 * for anything SafePath refuses, so a refused path looks like a missing file to the loaders. The
 * root and the template cache sit in one shared state whose mutex guards the cache. Parsed
 * templates stay cached until SetRoot or ClearCache empties it.
 */
#include "platform/Resources.h"

#include "platform/JsonRead.h"
#include "platform/Log.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace platform::Resources {

namespace fs = std::filesystem;

namespace {
struct State {
  std::mutex m;
  fs::path root = fs::path(GD_SOURCE_DIR) / "content";
  // The transparent comparator lets LoadTemplate look up a string_view without building a string
  // first.
  std::map<std::string, TemplatePtr, std::less<>> templates;
};
State& S() {
  static State s;
  return s;
}

// Resource paths are relative and stay inside the content folder.
bool SafePath(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
  fs::path rel(p);
  // Whole parts are compared, so "Levels/../x" is refused while a name like "a..b" passes.
  for (const auto& part : rel)
    if (part == "..") return false;
  return true;
}
}  // namespace

void SetRoot(const fs::path& contentDir) {
  std::lock_guard g(S().m);
  S().root = contentDir;
  // Cached templates came from the old folder and would otherwise still answer for the same paths.
  S().templates.clear();
}

const fs::path& Root() { return S().root; }

fs::path FileOf(std::string_view resourcePath, std::string_view ext) {
  if (!SafePath(resourcePath)) return {};
  return S().root / (std::string(resourcePath) + std::string(ext));
}

bool Exists(std::string_view resourcePath, std::string_view ext) {
  auto f = FileOf(resourcePath, ext);
  std::error_code ec;
  return !f.empty() && fs::is_regular_file(f, ec);
}

std::optional<std::string> LoadText(std::string_view resourcePath, std::string_view ext) {
  auto f = FileOf(resourcePath, ext);
  if (f.empty()) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(f, ec)) return std::nullopt;
  std::ifstream in(f, std::ios::binary);
  if (!in) return std::nullopt;
  // No text resource is near this; a bigger file is refused, not read whole.
  constexpr size_t kMaxText = 4u << 20;
  // One byte more than the limit is asked for: a file of exactly 4194304 bytes passes, and a
  // larger one shows itself by filling the extra byte.
  std::string text(kMaxText + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  if (text.size() > kMaxText) {
    Log::Error("{}{}: larger than {} bytes", resourcePath, ext, kMaxText);
    return std::nullopt;
  }
  return text;
}

std::optional<nlohmann::json> LoadJson(std::string_view resourcePath, ContentErrors* errs) {
  const std::string name = std::string(resourcePath) + ".json";
  if (!Exists(resourcePath, ".json")) {
    if (errs) errs->Add(name, "", "file not found");
    return std::nullopt;
  }
  std::string reason;
  auto j = Json::ParseFile(FileOf(resourcePath, ".json"), reason);
  if (!j) {
    if (errs) errs->Add(name, "", reason);
    else Log::Error("{}: {}", name, reason);
  }
  return j;
}

TemplatePtr LoadTemplate(std::string_view resourcePath) {
  {
    std::lock_guard g(S().m);
    if (auto it = S().templates.find(resourcePath); it != S().templates.end()) return it->second;
  }
  // Read outside the lock, so parsing holds up no other lookup. A failure is not cached; the next
  // call tries the file again.
  auto j = LoadJson(resourcePath);
  if (!j) {
    Log::Error("template '{}' not found or malformed", resourcePath);
    return nullptr;
  }
  auto t = std::make_shared<const Template>(std::string(resourcePath), std::move(*j));
  std::lock_guard g(S().m);
  S().templates.emplace(std::string(resourcePath), t);
  return t;
}

std::vector<std::string> List(std::string_view folder, std::string_view ext) {
  std::vector<std::string> out;
  if (!SafePath(folder)) return out;
  std::error_code ec;
  fs::path dir = S().root / std::string(folder);
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    auto p = it->path();
    if (p.extension() != ext) continue;
    out.push_back(std::string(folder) + "/" + p.stem().string());
  }
  // Directory order is unspecified. The sort goes by characters, so "Level_10" comes before
  // "Level_2".
  std::sort(out.begin(), out.end());
  return out;
}

void ClearCache() {
  std::lock_guard g(S().m);
  S().templates.clear();
}

}  // namespace platform::Resources
