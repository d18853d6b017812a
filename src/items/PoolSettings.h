#pragma once
// interface stable
// The pool settings record, content/Scriptable/PoolSettings.json:
//   { "itemsToPool": [ { "objectToPool": "Items/Item", "poolName": "Items",
//                        "amountToPool": 0, "shouldExpand": true, "inEditor": false }, ... ] }
// `objectToPool` is a template path; the pool finds entries by the template's name.
#include "platform/Content.h"
#include "platform/Template.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillet::Scripts::Items {

struct ObjectPoolItem {
  platform::TemplatePtr objectToPool;
  // Name of the scene object that groups the clones.
  std::string poolName;
  // Clones made up front.
  int amountToPool = 0;
  // More may be made on demand.
  bool shouldExpand = true;
  // Editor only.
  bool inEditor = false;
};

struct PoolerScriptable {
  static constexpr std::string_view kResourcePath = "Scriptable/PoolSettings";

  std::vector<ObjectPoolItem> itemsToPool;

  // The record at kResourcePath; nothing (and the problems logged or added to errs) when
  // it is missing or malformed. An entry whose template is missing is reported and left
  // out; the others are kept.
  static std::optional<PoolerScriptable> Load(platform::ContentErrors* errs = nullptr);
  static std::optional<PoolerScriptable> FromJson(const nlohmann::json& j, std::string_view file,
                                                  platform::ContentErrors& errs);
};

// The content check of the pool settings record (levels check).
void CheckPoolSettings(platform::ContentErrors& errs);

}  // namespace Quillet::Scripts::Items
