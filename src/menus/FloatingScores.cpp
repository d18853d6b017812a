/*
 * Flies score numbers over the field with reused text labels. Show gets a label from Take,
 * restarts its flight and activates it; Update then ages the active labels, moves and fades them,
 * and deactivates them after kSeconds. The two vectors share an index and grow together in Take,
 * so entry i of flights_ always describes label i. A label's active flag is what marks it as in
 * the air.
 */
#include "menus/FloatingScores.h"

#include "art/ArtStyle.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

#include <algorithm>
#include <string>

namespace Quillet::Scripts::Menus {

platform::Ref<FloatingScores> FloatingScores::THIS;

namespace {
// Above the field, the goal icons and the collect flights; below the banners and pop-ups.
constexpr int kOrder = 11;
const platform::Color kGold{1, 0.86f, 0.3f, 1};
const platform::Color kRim{0.16f, 0.08f, 0.30f, 1};
}  // namespace

void FloatingScores::Awake() {
  if (THIS && THIS.get() != this) {
    platform::Destroy(&gameObject());
    return;
  }
  THIS = this;
}

void FloatingScores::OnDestroy() {
  // A duplicate removed by Awake also comes through here, so the check keeps it from unregistering
  // the first instance.
  if (THIS.get() == this) THIS.reset();
}

platform::TextLabel* FloatingScores::Take() {
  // A resting label first; with every label in the air, the oldest one goes again.
  for (size_t i = 0; i < labels_.size(); ++i)
    if (labels_[i] && !labels_[i]->gameObject().activeSelf()) return labels_[i].get();
  if (labels_.size() < size_t(kPoolSize)) {
    platform::GameObject* go = scene().CreateObject("Score", &transform());
    auto* l = go->AddComponent<platform::TextLabel>();
    l->fontSize = 54;
    l->outlineWidth = 4;
    l->outlineColor = kRim;
    l->sortingLayerName = "UI";
    l->sortingOrder = kOrder;
    labels_.emplace_back(l);
    flights_.emplace_back();
    return l;
  }
  // Equal ages keep the lower index: with ages 0.3, 0.7 and 0.7 the second label is taken. The
  // result can be null if that label is gone, which Show checks.
  size_t oldest = 0;
  for (size_t i = 1; i < flights_.size(); ++i)
    if (flights_[i].age > flights_[oldest].age) oldest = i;
  return labels_[oldest].get();
}

void FloatingScores::Show(int value, platform::Vector3 at, int color) {
  platform::TextLabel* l = Take();
  if (!l) return;
  const size_t i = size_t(std::find_if(labels_.begin(), labels_.end(), [l](const auto& r) { return r.get() == l; }) -
                          labels_.begin());
  Flight& f = flights_[i];
  f.from = {at.x, at.y, 0};
  f.age = 0;
  // The range check guards the colour lookup, so -1, for example, falls through to gold.
  f.color = color >= 0 && color < art::kItemColorCount ? platform::Lighten(art::ItemColor(color).rgb, 0.5f) : kGold;
  l->SetText(std::to_string(value));
  l->color = f.color;
  l->gameObject().transform().SetPosition(f.from);
  // This is the scale Update computes at age 0, so the pop starts without a jump.
  l->gameObject().transform().SetLocalScale({0.6f, 0.6f, 1});
  l->gameObject().SetActive(true);
}

void FloatingScores::Update() {
  const float dt = platform::Time::deltaTime();
  for (size_t i = 0; i < labels_.size(); ++i) {
    platform::TextLabel* l = labels_[i].get();
    if (!l || !l->gameObject().activeSelf()) continue;
    Flight& f = flights_[i];
    f.age += dt;
    const float k = std::clamp(f.age / kSeconds, 0.f, 1.f);
    if (k >= 1.f) {
      l->gameObject().SetActive(false);
      continue;
    }
    // Pops to full size in the first fifth, rises with a slowing pace, fades in the last half.
    const float pop = std::min(1.f, f.age / (0.2f * kSeconds));
    // At age 0.08 s, pop is 0.5 and the scale is 0.6 + 0.4 * 0.75 = 0.9. At 0.4 s, k is 0.5 and
    // the label has already risen 0.5625 of its 0.75 units; at 0.6 s alpha is down to 0.5.
    const float scale = 0.6f + 0.4f * (1.f - (1.f - pop) * (1.f - pop));
    const float rise = kRise * (1.f - (1.f - k) * (1.f - k));
    const float alpha = k < 0.5f ? 1.f : 1.f - (k - 0.5f) * 2.f;
    l->gameObject().transform().SetPosition({f.from.x, f.from.y + rise, 0});
    l->gameObject().transform().SetLocalScale({scale, scale, 1});
    l->color = platform::WithAlpha(f.color, alpha);
    l->outlineColor = platform::WithAlpha(kRim, alpha);
  }
}

int FloatingScores::InTheAir() const {
  int n = 0;
  for (const auto& l : labels_) n += l && l->gameObject().activeSelf();
  return n;
}

}  // namespace Quillet::Scripts::Menus
