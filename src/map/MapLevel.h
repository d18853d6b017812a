#pragma once
// interface stable
// One level marker of the map: its number, lock, stars, where the character stands, and
// how it answers the pointer (a little bigger while hovered, smaller while pressed).
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Template.h"

#include <string>

namespace Quillet::Scripts::Map {

class MapLevel : public platform::Component {
 public:
  platform::Vector3 _originalScale{1, 1, 1};
  bool _isScaled = false;
  float OverScale = 1.05f;
  float ClickScale = 0.95f;
  int Number = 1;
  bool IsLocked = false;
  platform::Transform* Lock = nullptr;
  platform::Transform* PathPivot = nullptr;
  std::string SceneName;
  int StarsCount = 0;
  platform::Transform* StarsHoster = nullptr;
  platform::Transform* Star1 = nullptr;
  platform::Transform* Star2 = nullptr;
  platform::Transform* Star3 = nullptr;
  // Empty star places under the stars, shown on open levels.
  platform::Transform* StarSlots = nullptr;
  platform::Transform* SolidStarsHoster = nullptr;
  platform::Transform* SolidStars0 = nullptr;
  platform::Transform* SolidStars1 = nullptr;
  platform::Transform* SolidStars2 = nullptr;
  platform::Transform* SolidStars3 = nullptr;
  // The current-level effect; empty = the built-in glow ring.
  platform::TemplatePtr idleEffect;
  // Radius of the area a tap hits, world units at scale 1.
  float hitRadius = 0.5f;

  void Awake() override;
  void OnDisable() override;

  void UpdateState(int starsCount, bool isLocked);
  void UpdateStars(int starsCount);
  // Moves the one current-level effect of the scene to this marker.
  void SetEffect();
  // The marker's picture: open, locked or the latest reached ("current").
  void SetCurrent(bool current);

  // Pointer hooks (the map calls them).
  void OnPointerEnter();
  void OnPointerDown();
  void OnPointerExit();
  // A completed tap: restores the scale, then LevelsMap::OnLevelSelected(Number).
  void OnPointerClick();

  bool Contains(platform::Vector2 world) const;
  platform::Vector3 PivotPosition() const;

 private:
  void RestoreScale();
};

// The pulsing ring around the latest level reached.
class IdleCircleMapEffect : public platform::Component {
 public:
  float period = 1.2f;
  void Update() override;
};

}  // namespace Quillet::Scripts::Map
