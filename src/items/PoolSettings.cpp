/*
 * Turns the pool settings JSON into pool entries and checks them against what the cells ask for.
 * Load fetches the record and hands it to FromJson, which gives nothing when the list itself is
 * absent but otherwise drops just the entries with problems. CheckPoolSettings goes through Load
 * too, then looks at the entries that were kept, so all problems end up in the same error list.
 */
#include "items/PoolSettings.h"
#include "platform/JsonRead.h"

#include "level/ContentCheck.h"
#include "level/GameTypes.h"
#include "platform/Resources.h"

#include <set>

namespace Quillet::Scripts::Items {

using nlohmann::json;

std::optional<PoolerScriptable> PoolerScriptable::FromJson(const json& j, std::string_view file,
                                                           platform::ContentErrors& errs) {
  const std::string f(file);
  if (!j.is_object() || !j.contains("itemsToPool") || !j["itemsToPool"].is_array()) {
    errs.Add(f, "itemsToPool", "expected a list of pool entries");
    return std::nullopt;
  }
  constexpr int kMaxAmount = 2000;
  PoolerScriptable out;
  const auto& list = j["itemsToPool"];
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = "itemsToPool[" + std::to_string(i) + "]";
    const json& e = list[i];
    if (!e.is_object()) {
      errs.Add(f, at, "expected an object");
      continue;
    }
    // A bad optional field clears this flag instead of leaving the loop, so one pass can report
    // several problems of an entry. Without a usable template the entry is given up at once.
    bool ok = true;
    // Keys starting with an underscore are let through unreported; any other unknown key costs the
    // entry its place.
    for (auto it = e.begin(); it != e.end(); ++it)
      if (!it.key().starts_with("_") && it.key() != "objectToPool" && it.key() != "poolName" &&
          it.key() != "amountToPool" && it.key() != "shouldExpand" && it.key() != "inEditor") {
        errs.Add(f, at + "." + it.key(), "unknown field");
        ok = false;
      }
    ObjectPoolItem item;
    if (!e.contains("objectToPool") || !e["objectToPool"].is_string()) {
      errs.Add(f, at + ".objectToPool", "expected a template path");
      continue;
    }
    const std::string path = e["objectToPool"].get<std::string>();
    // The template is assigned inside the condition, so an entry that gets past here has a
    // non-null one. CheckPoolSettings relies on that when it calls name().
    if (!platform::Resources::Exists(path) || !(item.objectToPool = platform::Resources::LoadTemplate(path))) {
      errs.Add(f, at + ".objectToPool", "no template at '" + path + "'");
      continue;
    }
    // An absent key keeps the default from ObjectPoolItem; a key of the wrong type is reported and
    // leaves the default too, but then the entry is dropped.
    auto field = [&](const char* key, auto& dest, bool (json::*is)() const noexcept, const char* what) {
      if (!e.contains(key)) return;
      if (!(e[key].*is)()) {
        errs.Add(f, at + "." + key, std::string("expected ") + what);
        ok = false;
        return;
      }
      dest = e[key].get<std::decay_t<decltype(dest)>>();
    };
    field("poolName", item.poolName, &json::is_string, "a name");
    field("shouldExpand", item.shouldExpand, &json::is_boolean, "true or false");
    field("inEditor", item.inEditor, &json::is_boolean, "true or false");
    // Every pooled object is made at start-up: a pool far larger than a field could ever
    // hold would only take the memory.
    std::string reason;
    if (e.contains("amountToPool") && !platform::Json::ToInt(e["amountToPool"], item.amountToPool, 0, kMaxAmount, reason)) {
      errs.Add(f, at + ".amountToPool", reason);
      ok = false;
    }
    if (ok) out.itemsToPool.push_back(std::move(item));
  }
  return out;
}

std::optional<PoolerScriptable> PoolerScriptable::Load(platform::ContentErrors* errs) {
  platform::ContentErrors local;
  platform::ContentErrors& e = errs ? *errs : local;
  auto j = platform::Resources::LoadJson(kResourcePath, &e);
  if (!j) return std::nullopt;
  return FromJson(*j, std::string(kResourcePath) + ".json", e);
}

// The pool settings, when the content has them: well formed, one entry per template
// name, and an entry (that may expand) for every kind the cells ask the pool for.
void CheckPoolSettings(platform::ContentErrors& errs) {
  // Having no settings record is no error for the check, whereas a malformed one is reported by
  // Load.
  if (!platform::Resources::Exists(PoolerScriptable::kResourcePath)) return;
  auto settings = PoolerScriptable::Load(&errs);
  if (!settings) return;
  const std::string file = std::string(PoolerScriptable::kResourcePath) + ".json";
  std::set<std::string> names;
  for (size_t i = 0; i < settings->itemsToPool.size(); ++i) {
    const auto& e = settings->itemsToPool[i];
    if (!names.insert(e.objectToPool->name()).second)
      errs.Add(file, "itemsToPool[" + std::to_string(i) + "].objectToPool",
               "a second entry for templates named '" + e.objectToPool->name() + "' is never used");
  }
  // The first entry with the name decides, as later ones are not used: if the first "Item" entry
  // may not expand and a second may, the answer is still false.
  auto expands = [&](const std::string& name) {
    for (const auto& e : settings->itemsToPool)
      if (e.objectToPool->name() == name) return e.shouldExpand;
    return false;
  };
  std::vector<std::string> wanted{"Item"};
  for (auto kind : Names(ItemsTypes{}))
    if (kind != "NONE" && kind != "INGREDIENT") wanted.emplace_back(kind);
  for (const auto& name : wanted)
    if (!expands(name))
      errs.Add(file, "itemsToPool", "no entry that may expand for templates named '" + name + "' (cells ask the pool for it)");
}

}  // namespace Quillet::Scripts::Items
