/*
 * Turns a JSON layout into level entries and computes the entry of a level number, listed or not.
 * Loading goes from the resource through the reader, which gathers as many problems as it can in
 * one pass and stops early only when the list of levels itself is unusable. Success is judged by
 * whether the shared error list grew, so each failed check has to add an error. The reader also
 * calls the level lookup to test marker spacing, and the content check adds a test of picture
 * names on top. The fallback layout is built directly and passes through none of these checks.
 */
#include "map/MapLayout.h"
#include "platform/JsonRead.h"

#include "level/ContentCheck.h"
#include "platform/Atlas.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Quillet::Scripts::Map {

using nlohmann::json;
using platform::ContentErrors;
using platform::Vector2;

namespace {

// Markers closer than this overlap on screen and take each other's taps.
constexpr float kMinMarkerDistance = 0.9f;
constexpr double kMaxCoordinate = 100000;
// More markers than any map needs; the rest repeat.
constexpr size_t kMaxListedLevels = 2000;

// Writes out only when both coordinates are good, so on failure the caller keeps its earlier
// value. The text in reason is dropped in favour of one message for the whole pair.
bool ReadVector(const json& j, const std::string& file, const std::string& field, ContentErrors& errs, Vector2& out) {
  // The map is a few hundred units tall; coordinates far outside would make the path and
  // the camera walk for ever.
  double x = 0, y = 0;
  std::string reason;
  if (!j.is_array() || j.size() != 2 || !platform::Json::ToNumber(j[0], x, -kMaxCoordinate, kMaxCoordinate, reason) ||
      !platform::Json::ToNumber(j[1], y, -kMaxCoordinate, kMaxCoordinate, reason)) {
    errs.Add(file, field, "expected [x, y] numbers within " + std::to_string(int(kMaxCoordinate)) + " of 0");
    return false;
  }
  out = {float(x), float(y)};
  return true;
}

// A missing key counts as success and leaves out at its default. Read ignores the result, because
// a failure already shows in errs.
bool ReadNumber(const json& j, const char* key, const std::string& file, ContentErrors& errs, float& out) {
  if (!j.contains(key)) return true;
  double v = 0;
  std::string reason;
  if (!platform::Json::ToNumber(j[key], v, -kMaxCoordinate, kMaxCoordinate, reason)) {
    errs.Add(file, key, reason);
    return false;
  }
  out = float(v);
  return true;
}

// Takes the entry by value, so the listed one stays untouched. Bends and scenery must shift with
// the marker, or a repeated stretch would draw its path and pictures back in the first period.
MapLevelLayout Moved(MapLevelLayout l, Vector2 by) {
  l.position += by;
  for (Vector2& v : l.via) v += by;
  for (MapScenery& s : l.scenery) s.position += by;
  return l;
}

}  // namespace

MapLevelLayout MapLayout::LevelAt(int number) const {
  if (levels.empty()) return {{0, 1.7f * float(number - 1)}, {}, {}};
  if (number < 1) number = 1;
  const int listed = int(levels.size());
  if (number <= listed) return levels[size_t(number - 1)];
  // Requiring repeatEvery to be at most the listed count keeps the index below from going
  // negative.
  if (repeatEvery > 0 && repeatEvery <= listed) {
    // Whole periods back into the listed range in one step.
    const int periods = (number - listed + repeatEvery - 1) / repeatEvery;
    // Rounding up lands in the last repeatEvery listed entries, so earlier ones do not recur when
    // the period is shorter than the list. With 8 listed, every 8 and offset y 13.6, level 20
    // gives periods = 19 / 8 = 2, so it is level 4 raised by 27.2.
    return Moved(levels[size_t(number - periods * repeatEvery - 1)], repeatOffset * float(periods));
  }
  // Without a repeat rule the path continues in a straight line, using the gap between the last
  // two markers. These extra levels get no bends or scenery.
  const Vector2 step = listed >= 2 ? levels[size_t(listed - 1)].position - levels[size_t(listed - 2)].position
                                   : Vector2{0, 1.7f};
  MapLevelLayout l;
  l.position = levels.back().position + step * float(number - listed);
  return l;
}

std::optional<MapLayout> MapLayout::Read(const json& j, const std::string& file, ContentErrors& errs) {
  // The list may already hold problems from other content, so only growth beyond this count makes
  // this layout fail.
  const size_t before = errs.size();
  if (!j.is_object()) {
    errs.Add(file, "", "expected an object");
    return std::nullopt;
  }
  MapLayout m;
  ReadNumber(j, "width", file, errs, m.width);
  ReadNumber(j, "marginBottom", file, errs, m.marginBottom);
  ReadNumber(j, "marginTop", file, errs, m.marginTop);
  ReadNumber(j, "markerScale", file, errs, m.markerScale);
  // A value that failed to read keeps its positive default, so these range checks do not report it
  // a second time.
  if (m.width <= 0) errs.Add(file, "width", "must be above 0");
  if (m.markerScale <= 0) errs.Add(file, "markerScale", "must be above 0");
  if (m.marginBottom < 0) errs.Add(file, "marginBottom", "must not be negative");
  if (m.marginTop < 0) errs.Add(file, "marginTop", "must not be negative");
  if (j.contains("pivotOffset")) ReadVector(j["pivotOffset"], file, "pivotOffset", errs, m.pivotOffset);

  if (!j.contains("levels") || !j["levels"].is_array() || j["levels"].empty()) {
    errs.Add(file, "levels", "expected a non-empty list of levels");
    return std::nullopt;
  }
  const json& levels = j["levels"];
  if (levels.size() > kMaxListedLevels) {
    errs.Add(file, "levels", "more than " + std::to_string(kMaxListedLevels) + " levels listed; let \"repeat\" lay out the rest");
    return std::nullopt;
  }
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string at = "levels[" + std::to_string(i) + "]";
    const json& e = levels[i];
    MapLevelLayout l;
    if (!e.is_object() || !e.contains("position")) {
      errs.Add(file, at, "expected an object with a position");
      // Skipping the entry shifts later ones down in m.levels, which does no harm because the
      // error just added makes Read return nothing.
      continue;
    }
    ReadVector(e["position"], file, at + ".position", errs, l.position);
    if (e.contains("via")) {
      if (!e["via"].is_array()) {
        errs.Add(file, at + ".via", "expected a list of [x, y] points");
      } else {
        for (size_t k = 0; k < e["via"].size(); ++k) {
          Vector2 v;
          if (ReadVector(e["via"][k], file, at + ".via[" + std::to_string(k) + "]", errs, v)) l.via.push_back(v);
        }
      }
    }
    if (e.contains("scenery")) {
      if (!e["scenery"].is_array()) {
        errs.Add(file, at + ".scenery", "expected a list");
      } else {
        for (size_t k = 0; k < e["scenery"].size(); ++k) {
          const std::string sat = at + ".scenery[" + std::to_string(k) + "]";
          const json& s = e["scenery"][k];
          MapScenery sc;
          // The order matters: the type is tested before get, which throws when the value is not a
          // string.
          if (!s.is_object() || !s.contains("sprite") || !s["sprite"].is_string() || s["sprite"].get<std::string>().empty()) {
            errs.Add(file, sat + ".sprite", "expected a sprite name");
            continue;
          }
          sc.sprite = s["sprite"].get<std::string>();
          if (!s.contains("position")) errs.Add(file, sat + ".position", "missing");
          else ReadVector(s["position"], file, sat + ".position", errs, sc.position);
          if (s.contains("scale") && (!s["scale"].is_number() || !(s["scale"].get<double>() > 0) || s["scale"].get<double>() > 100))
            errs.Add(file, sat + ".scale", "expected a number above 0, at most 100");
          else if (s.contains("scale")) sc.scale = s["scale"].get<float>();
          if (s.contains("flipX")) {
            if (!s["flipX"].is_boolean()) errs.Add(file, sat + ".flipX", "expected true or false");
            else sc.flipX = s["flipX"].get<bool>();
          }
          l.scenery.push_back(std::move(sc));
        }
      }
    }
    m.levels.push_back(std::move(l));
  }

  if (j.contains("repeat")) {
    const json& r = j["repeat"];
    if (!r.is_object() || !r.contains("every") || !r["every"].is_number_integer()) {
      errs.Add(file, "repeat.every", "expected a whole number");
    } else {
      m.repeatEvery = r["every"].get<int>();
      if (m.repeatEvery < 1 || m.repeatEvery > int(m.levels.size()))
        errs.Add(file, "repeat.every", "must be between 1 and the number of levels listed (" +
                                           std::to_string(m.levels.size()) + ")");
      if (!r.contains("offset")) errs.Add(file, "repeat.offset", "missing");
      else if (ReadVector(r["offset"], file, "repeat.offset", errs, m.repeatOffset) && m.repeatOffset.y <= 0)
        errs.Add(file, "repeat.offset", "the path must go up (y above 0)");
    }
  }

  // Neighbouring markers, including the first ones of the next period, must stand apart.
  if (errs.size() == before) {
    // One period past the list is enough, since later neighbours are moved copies of pairs already
    // compared. With 10 listed and every 10, n runs to 20, and n = 11 compares level 10 with level
    // 1 moved by the offset, a gap blamed on repeat.offset.
    const int span = int(m.levels.size()) + (m.repeatEvery > 0 ? m.repeatEvery : 0);
    for (int n = 2; n <= span; ++n) {
      const Vector2 a = m.LevelAt(n - 1).position, b = m.LevelAt(n).position;
      if (Vector2::Distance(a, b) < kMinMarkerDistance)
        errs.Add(file, n <= int(m.levels.size()) ? "levels[" + std::to_string(n - 1) + "].position" : "repeat.offset",
                 "level " + std::to_string(n) + " stands too close to level " + std::to_string(n - 1));
    }
  }
  if (errs.size() != before) return std::nullopt;
  return m;
}

std::optional<MapLayout> MapLayout::Load(std::string_view resource, ContentErrors& errs) {
  auto j = platform::Resources::LoadJson(resource, &errs);
  if (!j) return std::nullopt;
  return Read(*j, std::string(resource) + ".json", errs);
}

MapLayout MapLayout::Fallback() {
  MapLayout m;
  constexpr int kPeriod = 8;
  // One full sine wave over 8 markers: i = 2 gives x = 1.6, y = 0.2. The repeat offset is 8 steps
  // of 1.7, so level 9 lands at x = 0, y = 10.4, just where the wave would continue. Change the
  // period, step and offset together.
  for (int i = 0; i < kPeriod; ++i)
    m.levels.push_back({{1.6f * std::sin(float(i) * 6.2831853f / float(kPeriod)), -3.2f + 1.7f * float(i)}, {}, {}});
  m.repeatEvery = kPeriod;
  m.repeatOffset = {0, 1.7f * float(kPeriod)};
  return m;
}

void CheckMapLayout(ContentErrors& errs) {
  // Without a layout file the map lays itself out plainly; only a file that is there
  // must be right.
  if (!platform::Resources::Exists(MapLayout::kResource)) return;
  auto layout = MapLayout::Load(MapLayout::kResource, errs);
  // Load has already put its problems in errs, so there is nothing to add here.
  if (!layout) return;
  const std::string file = std::string(MapLayout::kResource) + ".json";
  const platform::Atlas& atlas = platform::Atlas::Get();
  for (size_t i = 0; i < layout->levels.size(); ++i)
    for (size_t k = 0; k < layout->levels[i].scenery.size(); ++k)
      if (!atlas.Has(layout->levels[i].scenery[k].sprite))
        errs.Add(file, "levels[" + std::to_string(i) + "].scenery[" + std::to_string(k) + "].sprite",
                 "no picture named \"" + layout->levels[i].scenery[k].sprite + "\"");
}

}  // namespace Quillet::Scripts::Map
