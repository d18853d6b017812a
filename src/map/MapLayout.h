#pragma once
// The authored layout of the map (content "Map/Map"): where each level's marker stands,
// the path's extra bends on the way to it, the scenery beside it, the view's bounds, and
// how the layout repeats for levels beyond the ones listed, so levels added later get a
// place without editing the layout.
//
//   {
//     "width": 6,                       bounds width, centred on x = 0
//     "marginBottom": 3.4,              bounds below the first marker
//     "marginTop": 3.2,                 bounds above the last marker
//     "pivotOffset": [0, 0.32],         where the character stands, from the marker
//     "markerScale": 0.9,
//     "levels": [ { "position": [0, -3],
//                   "via": [[0.5, -2]],           path bends before this marker
//                   "scenery": [{"sprite": "map_tree", "position": [-2, -3], "scale": 1, "flipX": false}] },
//                 ... ],
//     "repeat": { "every": 10, "offset": [0, 17] }  level n > listed: level n - every, moved by offset
//   }
#include "platform/Content.h"
#include "platform/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillet::Scripts::Map {

struct MapScenery {
  std::string sprite;
  platform::Vector2 position{};
  float scale = 1;
  bool flipX = false;
};

struct MapLevelLayout {
  platform::Vector2 position{};
  std::vector<platform::Vector2> via;
  std::vector<MapScenery> scenery;
};

struct MapLayout {
  float width = 6;
  float marginBottom = 3.4f;
  float marginTop = 3.2f;
  platform::Vector2 pivotOffset{0, 0.32f};
  float markerScale = 0.9f;
  std::vector<MapLevelLayout> levels;
  int repeatEvery = 0;
  platform::Vector2 repeatOffset{};

  // The entry of level `number` (1-based); beyond the listed levels by the repeat rule,
  // or, without one, a step up from the last level listed.
  MapLevelLayout LevelAt(int number) const;

  static constexpr const char* kResource = "Map/Map";
  // Reads and checks a layout; problems go to errs (file `file`). Nothing when unusable.
  static std::optional<MapLayout> Read(const nlohmann::json& j, const std::string& file, platform::ContentErrors& errs);
  // The layout resource, checked; nothing (and errors) when missing or bad.
  static std::optional<MapLayout> Load(std::string_view resource, platform::ContentErrors& errs);
  // A plain winding layout, used when the authored one cannot be read.
  static MapLayout Fallback();
};

// Checks the map layout of the content folder, when there is one (registered with the
// content checker; the pictures it names must be in the atlas).
void CheckMapLayout(platform::ContentErrors& errs);

}  // namespace Quillet::Scripts::Map
