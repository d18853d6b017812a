/*
 * Evaluates keyframe curves and reads them from JSON. Evaluate searches the keys by time, so they
 * must be in increasing order: FromJson enforces this, while code that fills the keys itself has
 * to see to it. A reading problem gives back an empty curve rather than a partial one, and an
 * empty curve evaluates to 0 everywhere.
 */
#include "level/AnimationCurve.h"
#include "level/ContentCheck.h"
#include "platform/JsonRead.h"

#include "platform/Log.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Quillet::Scripts::Level {

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  AnimationCurve c;
  c.linear = true;
  // The tangents are 0 because the linear branch of Evaluate does not read them; t0 must be below
  // t1.
  c.keys = {{t0, v0, 0, 0}, {t1, v1, 0, 0}};
  return c;
}

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The two returns above leave t strictly between the first and last key, so the key found has
  // one before it and is not the end.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  const float dt = b.time - a.time;
  // Guards the division for hand-filled keys that share a time.
  if (dt <= 0) return b.value;
  // With keys (0, 2) and (2, 6), t = 0.5 gives u = 0.25: 3 when linear, 2.625 by Hermite with zero
  // tangents.
  const float u = (t - a.time) / dt;
  if (linear) return a.value + (b.value - a.value) * u;
  // Cubic Hermite with the keys' tangents (value per second).
  const float u2 = u * u, u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  // The tangents are per second while u runs from 0 to 1 over the segment, hence the factor dt.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

AnimationCurve AnimationCurve::FromJson(const nlohmann::json& j, const std::string& file, platform::ContentErrors* errs) {
  AnimationCurve c;
  platform::ContentErrors local;
  platform::ContentErrors& e = errs ? *errs : local;
  if (!j.is_object()) {
    e.Add(file, "", "expected an object with \"keys\"");
    return {};
  }
  if (j.contains("interpolation")) {
    const auto& m = j["interpolation"];
    if (m == "linear") c.linear = true;
    else if (m != "hermite") {
      e.Add(file, "interpolation", "expected \"linear\" or \"hermite\"");
      return {};
    }
  }
  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
    e.Add(file, "keys", "expected a non-empty list of keys");
    return {};
  }
  const auto& keys = j["keys"];
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto& k = keys[i];
    const std::string where = "keys[" + std::to_string(i) + "]";
    if (!k.is_object() || !k.contains("time") || !k.contains("value") || !k["time"].is_number() ||
        !k["value"].is_number()) {
      e.Add(file, where, "expected numbers \"time\" and \"value\"");
      return {};
    }
    Keyframe f;
    platform::Json::Fields kf(k, file, where, &e);
    // The error list may already hold problems from other content, so only its growth tells
    // whether this key failed.
    const size_t before = e.size();
    double t = 0, v = 0, in = 0, out = 0;
    kf.Number("time", t, -1e6, 1e6);
    kf.Number("value", v, -1e6, 1e6);
    kf.Number("inTangent", in, -1e6, 1e6);
    kf.Number("outTangent", out, -1e6, 1e6);
    if (e.size() != before) return {};
    f.time = float(t);
    f.value = float(v);
    f.inTangent = float(in);
    f.outTangent = float(out);
    // Compared after narrowing to float, because times that differ as doubles can become equal:
    // 100000 and 100000.001 do, and are rejected.
    if (!std::isfinite(f.time) || !std::isfinite(f.value) || (!c.keys.empty() && f.time <= c.keys.back().time)) {
      e.Add(file, where + ".time", "key times must be finite and increasing");
      return {};
    }
    c.keys.push_back(f);
  }
  return c;
}

AnimationCurve AnimationCurve::Load(const std::string& path) {
  platform::ContentErrors errs;
  auto j = platform::Resources::LoadJson(path, &errs);
  if (!j) return {};
  return FromJson(*j, path + ".json", &errs);
}

// The falling curve is optional (items then fall at a steady speed), so only a file that
// is there is checked.
void CheckFallingCurve(platform::ContentErrors& errs) {
  constexpr const char* kPath = "Scriptable/FallingCurve";
  if (!platform::Resources::Exists(kPath)) return;
  // The curve itself is thrown away; only the problems added to errs matter.
  if (auto j = platform::Resources::LoadJson(kPath, &errs)) AnimationCurve::FromJson(*j, std::string(kPath) + ".json", &errs);
}

}  // namespace Quillet::Scripts::Level

