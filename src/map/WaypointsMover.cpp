#include "map/WaypointsMover.h"

#include "platform/Engine.h"

#include <algorithm>
#include <cmath>

namespace Quillet::Scripts::Map {

using platform::Routine;
using platform::Vector3;

int MapPath::IndexOf(Vector3 p) const {
  int best = 0;
  float bestD = -1;
  for (size_t i = 0; i < Waypoints.size(); ++i) {
    const float d = (Waypoints[i] - p).sqrMagnitude();
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = int(i);
    }
  }
  return best;
}

Vector3 WaypointsMover::PointAt(int fromIndex, int toIndex, float t) const {
  const auto& w = Path.Waypoints;
  if (w.empty()) return transform().position();
  fromIndex = std::clamp(fromIndex, 0, int(w.size()) - 1);
  toIndex = std::clamp(toIndex, 0, int(w.size()) - 1);
  if (fromIndex == toIndex) return w[size_t(fromIndex)];
  const int step = toIndex > fromIndex ? 1 : -1;
  float total = 0;
  for (int i = fromIndex; i != toIndex; i += step) total += Vector3::Distance(w[size_t(i)], w[size_t(i + step)]);
  float left = platform::Clamp01(t) * total;
  for (int i = fromIndex; i != toIndex; i += step) {
    const Vector3 a = w[size_t(i)], b = w[size_t(i + step)];
    const float len = Vector3::Distance(a, b);
    if (left <= len && len > 0) return Vector3::Lerp(a, b, left / len);
    left -= len;
  }
  return w[size_t(toIndex)];
}

void WaypointsMover::Move(Vector3 from, Vector3 to, std::function<void()> finished) {
  walk_.Stop();
  _nextInd = Path.IndexOf(from);
  _finishInd = Path.IndexOf(to);
  _isForwardDirection = _finishInd >= _nextInd;
  _finishedAction = std::move(finished);
  transform().SetPosition(from);
  _isRunning = true;
  walk_ = StartRoutine(Walk(from, to), "MapWalk");
}

// The walk takes Duration whatever the distance; the frame time is added after each
// placement, so the first frame shows the start.
Routine WaypointsMover::Walk(Vector3 from, Vector3 to) {
  const float start = platform::Time::time();
  float e = 0;
  // Off the path (a path without these pivots): straight from one to the other.
  const bool onPath = !Path.Waypoints.empty() && Vector3::Distance(Path.Waypoints[size_t(_nextInd)], from) < 1e-3f &&
                      Vector3::Distance(Path.Waypoints[size_t(_finishInd)], to) < 1e-3f;
  while (platform::Time::time() - start < Duration) {
    const float t = platform::Clamp01(Duration > 0 ? e / Duration : 1.f);
    transform().SetPosition(onPath ? PointAt(_nextInd, _finishInd, t) : Vector3::Lerp(from, to, t));
    e += platform::Time::deltaTime();
    co_await platform::EndOfFrame{};
  }
  _isRunning = false;
  // A slow frame (or a long frame clamp) would otherwise leave it short of the marker.
  transform().SetPosition(to);
  auto finished = std::move(_finishedAction);
  _finishedAction = nullptr;
  if (finished) finished();
}

}  // namespace Quillet::Scripts::Map
