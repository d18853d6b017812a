/*
 * Flies a copy of an object's picture to a goal position and then runs a callback. InitAnimation
 * builds the flying object, adds it to a list shared by all flights and starts the Fly routine,
 * which moves it on fixed steps until its time is up, calls back and destroys it. Flights and
 * AnyInTheAir read that list after dropping the entries whose object is gone.
 */
#include "targets/AnimateItems.h"

#include "items/IColorableComponent.h"
#include "level/AnimationCurve.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Template.h"

#include <algorithm>

namespace Quillet::Scripts::System {

namespace {

std::vector<platform::Ref<platform::GameObject>>& Live() {
  static std::vector<platform::Ref<platform::GameObject>> live;
  return live;
}

// Erasing in place keeps the remaining entries in launch order, which Flights relies on for oldest
// first.
void Prune() {
  auto& l = Live();
  l.erase(std::remove_if(l.begin(), l.end(), [](const platform::Ref<platform::GameObject>& r) { return !r; }), l.end());
}

float Now() {
  const auto& t = platform::Engine::Current().time();
  return float(t.inFixedStep ? t.fixedTime : t.time);
}

// The picture of a collected thing: its colour component's own renderer, its own
// renderer, or the first renderer among its children.
const platform::SpriteRenderer* PictureOf(platform::GameObject& obj) {
  if (auto* colour = obj.GetComponent<Items::IColorableComponent>())
    if (colour->directSpriteRenderer) return colour->directSpriteRenderer;
  if (auto* own = obj.GetComponent<platform::SpriteRenderer>()) return own;
  return obj.GetComponentInChildren<platform::SpriteRenderer>(true);
}

}  // namespace

AnimateItems::~AnimateItems() = default;

void AnimateItems::OnDestroy() { Prune(); }

std::vector<platform::Ref<platform::GameObject>> AnimateItems::Flights() {
  Prune();
  return Live();
}

bool AnimateItems::AnyInTheAir() {
  Prune();
  return !Live().empty();
}

AnimateItems* AnimateItems::InitAnimation(platform::GameObject* obj, platform::Vector2 pos, platform::Vector2 scale,
                                          std::function<void()> callBack, std::optional<std::string> sprite) {
  // Without a live object no flight starts and the callback is dropped, never run.
  if (!obj || !obj->IsAlive()) return nullptr;
  platform::Scene& scene = obj->scene();
  platform::GameObject* go = scene.CreateObject("AnimateItems");
  auto* renderer = go->AddComponent<platform::SpriteRenderer>();
  if (const platform::SpriteRenderer* from = PictureOf(*obj)) {
    renderer->sprite = from->sprite;
    renderer->size = from->size;
    renderer->color = from->color;
    renderer->flipX = from->flipX;
    renderer->flipY = from->flipY;
  }
  // Only the sprite is overridden; size, colour and flips still come from the source object.
  if (sprite) renderer->sprite = *sprite;
  renderer->sortingLayerName = "UI";
  renderer->sortingOrder = 10;
  // The position and callback have to be in place before StartRoutine, because Fly takes its
  // starting point from the transform.
  go->transform().SetPosition(obj->transform().position());
  go->transform().SetLocalScale({scale.x, scale.y, 1});
  auto* fly = go->AddComponent<AnimateItems>();
  fly->callBack = std::move(callBack);
  fly->listed_ = true;
  Live().push_back(go);
  fly->StartRoutine(fly->Fly(pos, scale), "AnimateItems.Fly");
  return fly;
}

platform::Routine AnimateItems::Fly(platform::Vector2 pos, platform::Vector2 scale) {
  using Level::AnimationCurve;
  using Level::Keyframe;
  platform::Transform& t = transform();
  const platform::Vector3 start = t.position();
  const float rise = platform::Random::Range(-2.f, 0.5f);
  AnimationCurve horizontal, vertical;
  horizontal.keys = {Keyframe{0, start.x}, Keyframe{0.4f, pos.x}};
  // The keys are in scaled time: x arrives at 0.4 and y at 0.5, after passing through a randomly
  // raised or lowered point at 0.2.
  vertical.keys = {Keyframe{0, start.y}, Keyframe{0.2f, start.y + rise}, Keyframe{0.5f, pos.y}};
  const float startTime = Now();
  const float speed = platform::Random::Range(0.4f, 0.6f);
  for (;;) {
    co_await platform::NextFixedStep{};
    const float d = (Now() - startTime) * speed;
    // The flight lasts 0.5 / speed seconds, from about 0.83 s at speed 0.6 to 1.25 s at 0.4.
    if (d >= 0.5f) break;
    const float dt = platform::Time::fixedDeltaTime();
    t.SetPosition({horizontal.Evaluate(d), vertical.Evaluate(d), 0});
    t.SetLocalRotation(t.localRotation() - 1000.f * dt);
    const platform::Vector3 s = t.localScale();
    // Each step covers the fraction dt of the way to half the given scale, so the size nears it
    // without arriving: from 1, it is about 0.64 after 1.25 s.
    t.SetLocalScale({s.x + (scale.x / 2 - s.x) * dt, s.y + (scale.y / 2 - s.y) * dt, 1});
  }
  // The callback runs before Destroy, so this flight still counts as in the air while it runs.
  auto done = std::move(callBack);
  if (done) done();
  platform::Destroy(&gameObject());
}

}  // namespace Quillet::Scripts::System
