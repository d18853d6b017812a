#pragma once
// interface stable
// The map view: scrolls a camera with the finger (or mouse) and glides after release,
// always keeping the whole view inside Bounds. It lives on the map's root, so hiding the
// map stops the scrolling.
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Render.h"

namespace Quillet::Scripts::Map {

class MapCamera : public platform::Component {
 public:
  // The view's half-height the map is authored for; a narrower screen shows more of it.
  static constexpr float kViewSize = 5.3f;
  platform::Vector2 _prevPosition{};
  // The camera that is moved; empty = the main camera.
  platform::Ref<platform::Camera> Camera;
  // World box the view must stay inside.
  platform::Rect Bounds{-3, -6, 6, 12};
  platform::Vector2 firstV{};
  // Scroll velocity in screen pixels per frame.
  platform::Vector2 deltaV{};
  float currentTime = 0;
  float speed = 0;
  bool touched = false;

  void OnEnable() override;
  void Update() override;
  void LateUpdate() override;

  // Moves the view to ApplyBounds(position), keeping its depth.
  void SetPosition(platform::Vector2 position);
  // The nearest view centre whose whole view lies inside Bounds (centred on an axis where
  // the view is larger than Bounds).
  platform::Vector2 ApplyBounds(platform::Vector2 position) const;
  platform::Camera* camera() const;
  platform::Vector2 position() const;

  // The scroll steps Update takes from the pointer (screen pixels); a press that belongs
  // to the interface (LevelsMap::PointerOverUi) neither begins nor moves a scroll.
  void PointerBegan(platform::Vector2 screen);
  void PointerMoved(platform::Vector2 screen);
  void PointerEnded();

 private:
  bool ignorePress_ = false;
};

}  // namespace Quillet::Scripts::Map
