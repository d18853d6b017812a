/*
 * Turns the debug settings file into a DebugSettings and back through one table that ties each
 * JSON name to its kind and member, so parsing and writing share the same names. A bad value is
 * reported and leaves that field at its default while the other fields are still read. Load()
 * parses once per resolved path and then answers from a cache shared by all threads, whereas
 * Load(errs) bypasses that cache and reports into the caller's list.
 */
#include "platform/DebugSettings.h"

#include "platform/Log.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

namespace {
enum class Kind { Flag, Key, Scale, Text };

// Only the member pointer that fits the kind is set: flag for Flag, text for Key and Text, scale
// for Scale. A row whose kind and pointer disagree would go through a null member pointer.
struct Field {
  const char* name;
  Kind kind;
  bool DebugSettings::*flag = nullptr;
  std::string DebugSettings::*text = nullptr;
  float DebugSettings::*scale = nullptr;
};

const std::vector<Field>& Fields() {
  using D = DebugSettings;
  static const std::vector<Field> fields = {
      {"BonusCombinesShowLog", Kind::Flag, &D::BonusCombinesShowLog},
      {"DestroyLog", Kind::Flag, &D::DestroyLog},
      {"FallingLog", Kind::Flag, &D::FallingLog},
      {"AI", Kind::Flag, &D::AI},
      {"ShowLogImmediately", Kind::Flag, &D::ShowLogImmediately},
      {"enableHotkeys", Kind::Flag, &D::enableHotkeys},
      {"Win", Kind::Key, nullptr, &D::Win},
      {"Lose", Kind::Key, nullptr, &D::Lose},
      {"Restart", Kind::Key, nullptr, &D::Restart},
      {"SubSwitch", Kind::Key, nullptr, &D::SubSwitch},
      {"Back", Kind::Key, nullptr, &D::Back},
      {"Regen", Kind::Key, nullptr, &D::Regen},
      {"TimeScale", Kind::Scale, nullptr, nullptr, &D::TimeScale},
      {"TimeScaleItems", Kind::Scale, nullptr, nullptr, &D::TimeScaleItems},
      {"TestLanguage", Kind::Text, nullptr, &D::TestLanguage},
  };
  return fields;
}

constexpr float kMaxScale = 100;

std::string FileName() { return std::string(DebugSettings::kResourcePath) + ".json"; }

struct Cache {
  std::mutex m;
  std::map<std::string, DebugSettings> byFile;
  // Atomic because ForceDeveloperKeys writes it without taking m.
  std::atomic<bool> forceDeveloperKeys = false;
};
Cache& TheCache() {
  static Cache c;
  return c;
}
}  // namespace

DebugSettings DebugSettings::FromJson(const nlohmann::json& j, std::string_view file, ContentErrors* errs) {
  ContentErrors logged;   // reports land in the log when the caller keeps none
  ContentErrors& e = errs ? *errs : logged;
  const std::string f(file);
  DebugSettings d;
  if (!j.is_object()) {
    e.Add(f, "", "expected an object of debug settings");
    return d;
  }
  const auto& fields = Fields();
  for (const auto& entry : j.items()) {
    const std::string& key = entry.key();
    const auto& v = entry.value();
    auto it = std::find_if(fields.begin(), fields.end(), [&](const Field& x) { return key == x.name; });
    if (it == fields.end()) {
      e.Add(f, key, "unknown field");
      continue;
    }
    switch (it->kind) {
      case Kind::Flag:
        if (v.is_boolean()) d.*(it->flag) = v.get<bool>();
        else e.Add(f, key, "expected true or false");
        break;
      case Kind::Key:
        // The name is only checked here; the setting keeps the text, not the key code.
        if (!v.is_string()) e.Add(f, key, "expected a key name");
        else if (KeyFromName(v.get<std::string>()) == KeyCode::None)
          e.Add(f, key, "unknown key name '" + v.get<std::string>() + "'");
        else d.*(it->text) = v.get<std::string>();
        break;
      case Kind::Scale: {
        // Read as a double first: narrowing a value beyond a float is undefined.
        const double wide = v.is_number() ? v.get<double>() : 0.0;
        // A value out of range, such as 1e300, becomes 0 here, as does a non-number, and the s <=
        // 0 test below then reports it; 2.5 passes and is stored.
        const float s = std::isfinite(wide) && std::fabs(wide) <= kMaxScale ? float(wide) : 0.f;
        if (!v.is_number() || !std::isfinite(s) || s <= 0 || s > kMaxScale)
          e.Add(f, key, "expected a time scale above 0 and at most 100");
        else d.*(it->scale) = s;
        break;
      }
      case Kind::Text:
        if (v.is_string() && !v.get<std::string>().empty()) d.*(it->text) = v.get<std::string>();
        else e.Add(f, key, "expected a non-empty text");
        break;
    }
  }
  return d;
}

nlohmann::json DebugSettings::ToJson() const {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& x : Fields()) {
    switch (x.kind) {
      case Kind::Flag: j[x.name] = this->*(x.flag); break;
      case Kind::Key:
      case Kind::Text: j[x.name] = this->*(x.text); break;
      case Kind::Scale: j[x.name] = this->*(x.scale); break;
    }
  }
  return j;
}

DebugSettings DebugSettings::Load(ContentErrors& errs) {
  auto j = Resources::LoadJson(kResourcePath, &errs);
  if (!j) return {};
  return FromJson(*j, FileName(), &errs);
}

DebugSettings DebugSettings::Load() {
  const std::string key = Resources::FileOf(kResourcePath).string();
  auto& c = TheCache();
  // Changes only the copy being returned, never the cached entry, so switching the override off
  // brings back the file's own enableHotkeys.
  auto forced = [&c](DebugSettings d) {
    if (c.forceDeveloperKeys) d.enableHotkeys = true;
    return d;
  };
  {
    std::lock_guard g(c.m);
    if (auto it = c.byFile.find(key); it != c.byFile.end()) return forced(it->second);
  }
  DebugSettings d;
  if (auto j = Resources::LoadJson(kResourcePath)) d = FromJson(*j, FileName(), nullptr);
  else if (!Resources::Exists(kResourcePath)) Log::Warn("{} not found: using the default debug settings", FileName());
  std::lock_guard g(c.m);
  // The lock is not held during the read, so two first calls may both parse the file; emplace then
  // keeps the entry stored first. Defaults are stored too, so after a failed read the file is not
  // tried again until ClearCache.
  c.byFile.emplace(key, d);
  return forced(d);
}

void DebugSettings::ForceDeveloperKeys(bool on) { TheCache().forceDeveloperKeys = on; }

bool DebugSettings::Validate(ContentErrors& errs) {
  // The list may already hold problems from other content, so only growth during this load counts
  // as failure.
  const size_t before = errs.size();
  Load(errs);
  return errs.size() == before;
}

void DebugSettings::ClearCache() {
  auto& c = TheCache();
  std::lock_guard g(c.m);
  c.byFile.clear();
}

}  // namespace platform
