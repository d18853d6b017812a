/*
 * Draws one map marker's state and turns pointer events into scale changes and a level selection.
 * UpdateState sets the lock and star pictures and leaves the marker as not current, so
 * SetCurrent(true) has to come after it. Hover and press scale from the size captured in Awake and
 * set _isScaled, which RestoreScale uses to undo them on exit, click or disable. SetEffect hangs
 * an effect under the marker that then animates itself in Update.
 */
#include "map/MapLevel.h"

#include "map/LevelsMap.h"
#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/Scene.h"

#include <cmath>

namespace Quillet::Scripts::Map {

using platform::Vector2;
using platform::Vector3;

namespace {
void ShowTransform(platform::Transform* t, bool show) {
  if (t) t->gameObject().SetActive(show);
}
}  // namespace

void MapLevel::Awake() { _originalScale = transform().localScale(); }

void MapLevel::OnDisable() { RestoreScale(); }

void MapLevel::UpdateState(int starsCount, bool isLocked) {
  StarsCount = starsCount;
  // A locked marker shows no stars, though StarsCount keeps the number passed in.
  UpdateStars(isLocked ? 0 : starsCount);
  IsLocked = isLocked;
  ShowTransform(Lock, isLocked);
  ShowTransform(StarSlots, !isLocked);
  // A map without stars hides the whole row.
  ShowTransform(StarsHoster, LevelsMap::IsStarsEnabled());
  ShowTransform(SolidStarsHoster, LevelsMap::IsStarsEnabled());
  // SetCurrent reads IsLocked, so it must run after the assignment above.
  SetCurrent(false);
}

// The StarN objects add up while a single SolidStarsN matches: a count of 2 shows Star1, Star2 and
// SolidStars2.
void MapLevel::UpdateStars(int starsCount) {
  ShowTransform(Star1, starsCount > 0);
  ShowTransform(Star2, starsCount > 1);
  ShowTransform(Star3, starsCount > 2);
  ShowTransform(SolidStars0, starsCount == 0);
  ShowTransform(SolidStars1, starsCount == 1);
  ShowTransform(SolidStars2, starsCount == 2);
  ShowTransform(SolidStars3, starsCount == 3);
}

void MapLevel::SetCurrent(bool current) {
  auto* sprite = GetComponent<platform::SpriteRenderer>();
  if (!sprite) return;
  sprite->sprite = IsLocked ? "map_level_locked" : current ? "map_level_current" : "map_level_open";
}

void MapLevel::SetEffect() {
  // One current-level effect in the whole scene.
  for (IdleCircleMapEffect* e : scene().FindObjectsOfType<IdleCircleMapEffect>(true))
    platform::Destroy(&e->gameObject());
  platform::GameObject* effect = nullptr;
  if (idleEffect) effect = scene().Instantiate(*idleEffect, &transform());
  if (!effect) {
    effect = scene().CreateObject("IdleEffect", &transform());
    auto* glow = scene().CreateObject("Glow", &effect->transform())->AddComponent<platform::SpriteRenderer>();
    glow->sprite = "map_level_glow";
    glow->sortingOrder = 9;
  }
  // The cleanup loop above searches for this component, so an effect without it would be left
  // behind on the next call.
  if (!effect->GetComponent<IdleCircleMapEffect>()) effect->AddComponent<IdleCircleMapEffect>();
  effect->transform().SetLocalPosition({0, 0, 0});
  effect->transform().SetLocalRotation(0);
  effect->transform().SetLocalScale({1.24f, 1, 1});
}

void MapLevel::OnPointerEnter() {
  if (!LevelsMap::GetIsClickEnabled()) return;
  // Scaling from the stored size keeps hover and press from multiplying: 1.05 then 0.95, not
  // 0.9975.
  transform().SetLocalScale(_originalScale * OverScale);
  _isScaled = true;
}

void MapLevel::OnPointerDown() {
  if (!LevelsMap::GetIsClickEnabled()) return;
  transform().SetLocalScale(_originalScale * ClickScale);
  _isScaled = true;
}

// No click check here, so a marker enlarged before clicks were turned off still shrinks back.
void MapLevel::OnPointerExit() { RestoreScale(); }

void MapLevel::OnPointerClick() {
  if (!LevelsMap::GetIsClickEnabled()) return;
  RestoreScale();
  LevelsMap::OnLevelSelected(Number);
}

void MapLevel::RestoreScale() {
  if (!_isScaled) return;
  transform().SetLocalScale(_originalScale);
  _isScaled = false;
}

bool MapLevel::Contains(Vector2 world) const {
  const Vector3 p = transform().position();
  // The radius follows the world scale: the default 0.5 at scale 2 reaches 1 unit.
  const float r = hitRadius * std::fabs(transform().lossyScale().x);
  return (world - Vector2(p)).sqrMagnitude() <= r * r;
}

Vector3 MapLevel::PivotPosition() const { return PathPivot ? PathPivot->position() : transform().position(); }

// A slow breath of light: the ring fades in and out and its picture swells a little (the
// picture is a child, so the effect's own scale stays as the marker set it).
void IdleCircleMapEffect::Update() {
  auto* sprite = GetComponentInChildren<platform::SpriteRenderer>();
  if (!sprite || period <= 0) return;
  const float phase = std::sin(platform::Time::time() * 6.2831853f / period);
  // phase runs from -1 to 1, so alpha moves between 0.4 and 1 and the child's scale between 0.94
  // and 1.06.
  sprite->color.a = 0.7f + 0.3f * phase;
  if (&sprite->gameObject() != &gameObject()) sprite->transform().SetLocalScale(Vector3::one() * (1.f + 0.06f * phase));
}

}  // namespace Quillet::Scripts::Map
