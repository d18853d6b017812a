/*
 * Animates pop-ups from their activation: OnEnable records the resting scale and starts the
 * opening, Update advances it on unscaled time, and Apply turns the progress into a scale for the
 * pop-up and an opacity for its backdrop. OnDisable puts the resting pose back and then copies
 * what was drawn into a separate object, whose PopupAfterimage shrinks, fades and destroys it.
 * That order matters, because the copy and the next opening both read the transform as they find
 * it.
 */
#include "menus/PopupMotion.h"

#include "platform/Engine.h"
#include "platform/Scene.h"

#include <algorithm>
#include <cmath>

namespace Quillet::Scripts::Menus {

namespace {

float UnscaledDelta() { return platform::Engine::Current().time().unscaledDeltaTime; }
uint64_t Frame() { return platform::Engine::Current().time().frameCount; }

platform::SpriteRenderer* BackdropOf(platform::GameObject& menu) {
  platform::Transform* b = menu.transform().Find("Backdrop");
  return b ? b->gameObject().GetComponent<platform::SpriteRenderer>() : nullptr;
}

platform::Vector3 Times(platform::Vector3 v, float k) { return {v.x * k, v.y * k, v.z}; }

}  // namespace

float PopupMotion::OpeningScale(float k) {
  // Ease out with a small overshoot ("back"): past 1 by about a percent, then settled.
  const float t = std::clamp(k, 0.f, 1.f) - 1.f;
  const float c1 = 1.70158f, c3 = c1 + 1.f;
  // At k 0, t is -1 and e is 0, which gives kOpenFrom; at k 1, t is 0 and e is 1, which gives full
  // size. The peak lies near k 0.58, where e is about 1.1 and the scale about 1.018.
  const float e = 1.f + c3 * t * t * t + c1 * t * t;
  return kOpenFrom + (1.f - kOpenFrom) * e;
}

void PopupMotion::OnEnable() {
  // Shown again in the frame it was hidden in (a screen refreshing itself): no picture of
  // the old content is left shrinking behind the new one.
  if (afterimage_ && afterimageFrame_ == Frame()) platform::Destroy(afterimage_.get());
  // This relies on OnDisable having restored the resting scale; a scale caught in mid-motion would
  // become the new full size.
  restScale_ = transform().localScale();
  // The authored opacity is taken once, while the field is still negative, because Apply
  // overwrites the colour from then on.
  if (platform::SpriteRenderer* b = BackdropOf(gameObject()); b && backdropAlpha_ < 0) backdropAlpha_ = b->color.a;
  age_ = 0;
  opened_ = 0;
  // Applied at once, so the pop-up does not show at full size before its first Update.
  Apply();
}

void PopupMotion::Update() {
  if (opened_ >= 1) return;
  age_ += UnscaledDelta();
  opened_ = std::min(1.f, age_ / kOpenSeconds);
  Apply();
}

void PopupMotion::Apply() {
  const float s = OpeningScale(opened_);
  transform().SetLocalScale(Times(restScale_, s));
  if (platform::SpriteRenderer* b = BackdropOf(gameObject())) {
    // The backdrop keeps covering the whole view while the pop-up grows, and fades in.
    b->transform().SetLocalScale({1.f / s, 1.f / s, 1});
    // Ease-out for the fade: halfway through the opening the backdrop has 1 - 0.5 * 0.5 = 0.75 of
    // its authored opacity.
    if (backdropAlpha_ >= 0) b->color.a = backdropAlpha_ * (1.f - (1.f - opened_) * (1.f - opened_));
  }
}

void PopupMotion::OnDisable() {
  opened_ = 1;
  Apply();  // the rest pose, for the next opening and for the picture left behind
  // An object being destroyed, or one without a parent to hold the picture, closes without an
  // afterimage.
  if (!gameObject().IsAlive() || !transform().parent()) return;
  LeaveAfterimage();
}

void PopupMotion::LeaveAfterimage() {
  platform::GameObject& menu = gameObject();
  platform::Scene& scene = menu.scene();
  platform::GameObject* root = scene.CreateObject(menu.name + " (closing)", transform().parent());
  // The root takes the pop-up's own place, scale and rotation under the same parent, so positions
  // in the pop-up's space can be used for the copies unchanged.
  root->transform().SetLocalPosition(transform().localPosition());
  root->transform().SetLocalScale(restScale_);
  root->transform().SetLocalRotation(transform().localRotation());
  auto* after = root->AddComponent<PopupAfterimage>();
  after->restScale = restScale_;
  const platform::Vector3 menuScale = transform().lossyScale();
  auto place = [&](platform::GameObject& from) {
    platform::GameObject* go = scene.CreateObject("afterimage", &root->transform());
    go->transform().SetLocalPosition(transform().InverseTransformPoint(from.transform().position()));
    const platform::Vector3 s = from.transform().lossyScale();
    // World scale divided by the pop-up's world scale gives the scale under the root; a pop-up
    // flattened to 0 on an axis falls back to 1 instead of dividing by zero.
    go->transform().SetLocalScale({menuScale.x != 0 ? s.x / menuScale.x : 1, menuScale.y != 0 ? s.y / menuScale.y : 1, 1});
    go->transform().SetLocalRotation(from.transform().rotation() - transform().rotation());
    return go;
  };
  // Only what was drawn: objects switched on below the pop-up and enabled renderers.
  auto walk = [&](auto& self, platform::GameObject& obj) -> void {
    for (platform::SpriteRenderer* r : obj.GetComponents<platform::SpriteRenderer>()) {
      if (!r->enabled() || r->sprite.empty() || r->color.a <= 0) continue;
      auto* c = place(obj)->AddComponent<platform::SpriteRenderer>();
      c->sprite = r->sprite;
      c->color = r->color;
      c->sortingLayerName = r->sortingLayerName;
      c->sortingOrder = r->sortingOrder;
      c->flipX = r->flipX;
      c->flipY = r->flipY;
      c->size = r->size;
      c->maskInteraction = r->maskInteraction;
      // The starting opacity is kept with the copy, so each frame fades from it and not from the
      // already faded colour.
      after->parts.push_back({c, {}, c->color.a, 0});
    }
    for (platform::TextLabel* l : obj.GetComponents<platform::TextLabel>()) {
      if (!l->enabled() || l->text.empty() || l->color.a <= 0) continue;
      auto* c = place(obj)->AddComponent<platform::TextLabel>();
      c->text = l->text;
      c->fontSize = l->fontSize;
      c->color = l->color;
      c->outlineColor = l->outlineColor;
      c->outlineWidth = l->outlineWidth;
      c->alignment = l->alignment;
      c->sortingLayerName = l->sortingLayerName;
      c->sortingOrder = l->sortingOrder;
      c->textIds = l->textIds;
      c->textGiven = l->textGiven;
      after->parts.push_back({{}, c, c->color.a, c->outlineColor.a});
    }
    for (platform::GameObject* child : obj.transform().children())
      if (child->activeSelf()) self(self, *child);
  };
  // The walk starts at the pop-up without asking whether it is active, since it is being switched
  // off at this moment; only its children are tested.
  walk(walk, menu);
  afterimage_ = root;
  // The frame number lets OnEnable tell a refresh within one frame from a real closing.
  afterimageFrame_ = Frame();
}

void PopupAfterimage::Update() {
  age_ += UnscaledDelta();
  const float k = std::min(1.f, age_ / PopupMotion::kCloseSeconds);
  if (k >= 1.f) {
    platform::Destroy(&gameObject());
    return;
  }
  // The square makes the shrink start slowly: halfway through, k is 0.5, the scale 1 - 0.1 * 0.25
  // = 0.975 and the opacity half.
  const float s = 1.f - (1.f - PopupMotion::kCloseTo) * k * k;
  transform().SetLocalScale(Times(restScale, s));
  const float fade = 1.f - k;
  for (Part& p : parts) {
    if (platform::SpriteRenderer* r = p.sprite.get()) r->color.a = p.alpha * fade;
    if (platform::TextLabel* l = p.text.get()) {
      l->color.a = p.alpha * fade;
      l->outlineColor.a = p.outlineAlpha * fade;
    }
  }
}

}  // namespace Quillet::Scripts::Menus
