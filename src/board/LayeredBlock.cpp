/*
 * Takes a block template's layer paths from its settings and loads them, in the same order, on
 * each call of layers().
 */
#include "board/LayeredBlock.h"

#include "platform/Log.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>

namespace Quillet::Scripts::Blocks {

void LayeredBlock::Configure(platform::Settings& s) {
  if (!s.Has("layers")) return;
  const auto& j = s.raw()["layers"];
  if (!j.is_array()) {
    s.Fail("layers", "expected a list of layer template paths, bottom first");
    return;
  }
  // Reached only when the value is a list, so a missing or wrongly typed key keeps the earlier
  // paths.
  layerPaths.clear();
  for (const auto& e : j) {
    if (!e.is_string()) {
      s.Fail("layers", "expected a list of layer template paths, bottom first");
      return;
    }
    layerPaths.push_back(e.get<std::string>());
  }
}

std::vector<platform::TemplatePtr> LayeredBlock::layers() const {
  std::vector<platform::TemplatePtr> out;
  for (const auto& p : layerPaths) {
    if (auto t = platform::Resources::LoadTemplate(p)) out.push_back(std::move(t));
    else platform::Log::Error("layer '{}' of a layered block is missing", p);
  }
  return out;
}

}  // namespace Quillet::Scripts::Blocks
