#include "map/MapCamera.h"

#include "map/LevelsMap.h"
#include "platform/Engine.h"
#include "platform/Input.h"

#include <algorithm>

namespace Quillet::Scripts::Map {

using platform::Input;
using platform::Vector2;
using platform::Vector3;

platform::Camera* MapCamera::camera() const { return Camera ? Camera.get() : platform::Camera::main(); }

Vector2 MapCamera::position() const {
  platform::Camera* cam = camera();
  return cam ? Vector2(cam->transform().position()) : Vector2{};
}

Vector2 MapCamera::ApplyBounds(Vector2 p) const {
  platform::Camera* cam = camera();
  if (!cam) return p;
  const float h = cam->orthographicSize;
  const float w = h * cam->aspect();
  auto clampAxis = [](float v, float lo, float hi, float half) {
    // A view larger than the bounds is centred on them.
    if (hi - lo < 2 * half) return (lo + hi) * 0.5f;
    return std::min(std::max(v, lo + half), hi - half);
  };
  return {clampAxis(p.x, Bounds.x, Bounds.x + Bounds.width, w), clampAxis(p.y, Bounds.y, Bounds.y + Bounds.height, h)};
}

void MapCamera::SetPosition(Vector2 p) {
  platform::Camera* cam = camera();
  if (!cam) return;
  const Vector2 b = ApplyBounds(p);
  cam->transform().SetPosition({b.x, b.y, cam->transform().position().z});
}

void MapCamera::OnEnable() {
  touched = false;
  ignorePress_ = false;
  deltaV = {};
}

void MapCamera::PointerBegan(Vector2 screen) {
  touched = true;
  deltaV = {};
  _prevPosition = firstV = screen;
  currentTime = platform::Time::time();
}

void MapCamera::PointerMoved(Vector2 screen) {
  platform::Camera* cam = camera();
  if (!cam) return;
  if (screen == _prevPosition) {
    // A finger held still loses its fling, so lifting it later does not glide.
    deltaV = deltaV - deltaV * std::min(1.f, platform::Time::deltaTime() * 10.f);
    return;
  }
  const Vector3 a = cam->ScreenToWorldPoint({_prevPosition.x, _prevPosition.y, 0});
  const Vector3 b = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  SetPosition(position() + Vector2(a - b));
  deltaV = _prevPosition - screen;
  _prevPosition = screen;
}

void MapCamera::PointerEnded() { touched = false; }

void MapCamera::Update() {
  if (Input::GetMouseButtonDown(0)) {
    // A press that belongs to the interface (a menu over the map) does not scroll.
    ignorePress_ = LevelsMap::PointerOverUi && LevelsMap::PointerOverUi();
    if (!ignorePress_) PointerBegan(Input::mousePosition());
  } else if (Input::GetMouseButton(0)) {
    if (touched && !ignorePress_ && Input::touchCount() <= 1) PointerMoved(Input::mousePosition());
  }
  if (Input::GetMouseButtonUp(0)) {
    PointerEnded();
    ignorePress_ = false;
    return;
  }
  if (!touched) {
    // Glide after release, slowing down quickly.
    deltaV = deltaV - deltaV * std::min(1.f, platform::Time::deltaTime() * 10.f);
    if (deltaV.sqrMagnitude() < 0.01f) {  // under a tenth of a pixel a frame: at rest
      deltaV = {};
      return;
    }
    SetPosition(position() + deltaV / 30.f);
  }
}

void MapCamera::LateUpdate() {
  // The map's width stays in view however narrow the screen (a tall phone): the view
  // grows from the authored size until the width fits, less a hair at each side that the
  // authored 9:16 view leaves out already (its markers stand well inside).
  if (platform::Camera* cam = camera(); cam && cam->aspect() > 0 && Bounds.width > 0)
    cam->orthographicSize = std::max(kViewSize, (Bounds.width - 0.1f) / (2.f * cam->aspect()));
  SetPosition(position());
}

}  // namespace Quillet::Scripts::Map
