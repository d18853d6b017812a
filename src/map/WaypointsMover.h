#pragma once
// interface stable
// The character on the map: walks along the path from one marker's pivot to another's in
// 1 s, whatever the distance, then runs its arrival callback.
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Routine.h"

#include <functional>
#include <vector>

namespace Quillet::Scripts::Map {

struct MapPath {
  std::vector<platform::Vector3> Waypoints;
  // The index of the waypoint nearest to `p`.
  int IndexOf(platform::Vector3 p) const;
};

class WaypointsMover : public platform::Component {
 public:
  std::function<void()> _finishedAction;
  bool _isRunning = false;
  MapPath Path;
  float Speed = 1;
  float Duration = 1;   // seconds a walk takes
  int _nextInd = 0;
  int _finishInd = 0;
  bool _isForwardDirection = true;

  // Walks from `from` to `to` (pivot positions on the path), then calls finished.
  void Move(platform::Vector3 from, platform::Vector3 to, std::function<void()> finished);
  // The point at fraction t (0..1) of the way between the two path indexes.
  platform::Vector3 PointAt(int fromIndex, int toIndex, float t) const;

 private:
  platform::Routine Walk(platform::Vector3 from, platform::Vector3 to);
  platform::RoutineHandle walk_;
};

}  // namespace Quillet::Scripts::Map
