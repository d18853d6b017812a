/*
 * Turns relative resource paths into files under one content root and loads them as text, JSON or
 * templates. Paths pass a check before they are joined to the root, and a refused one becomes an
 * empty path, which the loaders treat as a missing file. Templates are built from parsed JSON, so
 * a first template load fills both caches, which share one mutex. The root belongs to the same
 * state, and changing it empties both caches.
 */
#include "platform/Resources.h"

#include "platform/JsonRead.h"
#include "platform/Log.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

namespace platform::Resources {

namespace fs = std::filesystem;

namespace {
struct State {
  std::mutex m;
  fs::path root = fs::path(GD_SOURCE_DIR) / "content";
  std::map<std::string, TemplatePtr, std::less<>> templates;
  // Parsed files by resource path, each with the text it was parsed from: a file whose
  // text has changed since is parsed again.
  struct Parsed {
    std::string text;
    nlohmann::json json;
  };
  std::map<std::string, Parsed, std::less<>> parsed;
};
State& S() {
  static State s;
  return s;
}

// Resource paths are relative and stay inside the content folder.
bool SafePath(std::string_view p) {
  // The ".." test below goes by path component: "a/../b" is refused, while "a..b" passes.
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
  fs::path rel(p);
  for (const auto& part : rel)
    if (part == "..") return false;
  return true;
}
}  // namespace

void SetRoot(const fs::path& contentDir) {
  std::lock_guard g(S().m);
  // Cache keys are relative to the root, so entries from the old folder would answer for the new
  // one if kept.
  S().root = contentDir;
  S().templates.clear();
  S().parsed.clear();
}

const fs::path& Root() { return S().root; }

fs::path FileOf(std::string_view resourcePath, std::string_view ext) {
  if (!SafePath(resourcePath)) return {};
  // The extension is appended, not replaced, so a dotted name stays whole: "a.b" gives "a.b.json".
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
  // No text resource is near this; a bigger file is refused, not read whole.
  constexpr size_t kMaxText = 4u << 20;
  std::string reason;
  auto text = Json::ReadFile(f, reason, kMaxText);
  if (!text) return std::nullopt;
  if (text->size() > kMaxText) {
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
  // Reading is cheap, parsing is not: the same text gives the same value again.
  std::string reason;
  auto text = Json::ReadFile(FileOf(resourcePath, ".json"), reason, Json::Limits{}.maxBytes);
  std::optional<nlohmann::json> j;
  if (text) {
    {
      // The lock covers only the lookup, so parsing runs outside it. Two threads may parse the
      // same file at once; the later one overwrites the entry.
      std::lock_guard g(S().m);
      if (auto it = S().parsed.find(resourcePath); it != S().parsed.end() && it->second.text == *text)
        return it->second.json;
    }
    j = Json::Parse(*text, reason);
  }
  if (!j) {
    if (errs) errs->Add(name, "", reason);
    else Log::Error("{}: {}", name, reason);
    return j;
  }
  std::lock_guard g(S().m);
  S().parsed.insert_or_assign(std::string(resourcePath), State::Parsed{std::move(*text), *j});
  return j;
}

void Preload() {
  std::error_code ec;
  const fs::path root = S().root;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
    fs::path rel = it->path().lexically_relative(root);
    // Rebuilds the key a caller would use: Levels/Level_7.json under the root becomes
    // "Levels/Level_7", with forward slashes because SafePath refuses backslashes.
    rel.replace_extension();
    LoadJson(rel.generic_string());
  }
}

TemplatePtr LoadTemplate(std::string_view resourcePath) {
  {
    // Released before LoadJson, which takes the same non-recursive mutex and would deadlock. A hit
    // doesn't look at the file, so an edited template shows only after the caches are cleared.
    std::lock_guard g(S().m);
    if (auto it = S().templates.find(resourcePath); it != S().templates.end()) return it->second;
  }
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
  // A missing folder sets ec, so the loop is skipped and the list is empty.
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    auto p = it->path();
    if (p.extension() != ext) continue;
    out.push_back(std::string(folder) + "/" + p.stem().string());
  }
  // Directory order is unspecified. This is plain string order, so "Level_10" comes before
  // "Level_2".
  std::sort(out.begin(), out.end());
  return out;
}

void ClearCache() {
  // Templates already handed out live on through their shared pointers.
  std::lock_guard g(S().m);
  S().templates.clear();
  S().parsed.clear();
}

}  // namespace platform::Resources
