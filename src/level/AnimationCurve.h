#pragma once
// turn interface stable
// A curve of keyframes (time, value, in and out tangents), evaluated by cubic Hermite
// interpolation between keys (tangents 0 give a smooth ease), or linearly when the curve
// says so; clamped to the first and last key outside them. Authored as JSON:
//   {"interpolation": "hermite" | "linear",
//    "keys": [{"time": 0, "value": 2, "inTangent": 0, "outTangent": 8}, ...]}
#include "platform/Content.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace Quillet::Scripts::Level {

struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
 public:
  std::vector<Keyframe> keys;
  bool linear = false;

  AnimationCurve() = default;
  // Two keys, linear.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  float Evaluate(float t) const;
  bool empty() const { return keys.empty(); }

  // Reads a curve; problems go to errs (with `file`) and leave the curve empty.
  static AnimationCurve FromJson(const nlohmann::json& j, const std::string& file, platform::ContentErrors* errs);
  // The curve at resource path `path` ("Scriptable/FallingCurve"); empty when missing/bad (logged).
  static AnimationCurve Load(const std::string& path);
};

// The content check of the falling curve record, when there is one (levels check).
void CheckFallingCurve(platform::ContentErrors& errs);

}  // namespace Quillet::Scripts::Level
