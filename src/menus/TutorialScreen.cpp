// The tutorial as the player sees it (the screens' answer to turn/LevelScreens.h's
// ShowTutorial and HideTutorial): a panel with the tutorial's text above the field, and a
// hand over the field that glides from the item to move onto its neighbour, rests, and
// starts again.
#include "menus/Screens.h"
#include "menus/Ui.h"
#include "turn/LevelScreens.h"
#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/Scene.h"

#include <algorithm>
#include <cmath>

namespace Quillet::Scripts::Menus {

using platform::Color;
using platform::GameObject;
using platform::Vector3;

constexpr int kTutorialOrder = 14;  // above the field and the banners' ribbons, below the menus
// One glide: rest on the item, glide, rest on the neighbour (seconds).
constexpr float kRestBefore = 0.35f, kGlide = 0.75f, kRestAfter = 0.5f;
// The hand's scale on the field (the picture's pivot is its fingertip).
constexpr float kSize = 1.5f;

class TutorialHand : public platform::Component {
 public:
  Vector3 from{}, to{};
  void OnEnable() override {
    t_ = 0;
    Place();
  }
  void Update() override {
    t_ += platform::Engine::Current().time().unscaledDeltaTime;
    Place();
  }

 private:
  void Place() {
    const float u = std::fmod(t_, kRestBefore + kGlide + kRestAfter);
    float k = std::clamp((u - kRestBefore) / kGlide, 0.f, 1.f);
    k = k * k * (3 - 2 * k);
    const Vector3 p = Vector3::Lerp(from, to, k);
    transform().SetPosition({p.x, p.y, 0});
    // Pressed down while it glides.
    const float s = u < kRestBefore || u > kRestBefore + kGlide ? kSize : kSize * 0.88f;
    transform().SetLocalScale({s, s, 1});
  }
  float t_ = 0;
};

void BuildTutorialScreen(platform::Scene& scene, ScreenSet& set) {
  GameObject* canvas = Ui::Canvas();
  GameObject* panel = scene.CreateObject("TutorialPanel", &canvas->transform());
  // Just above the boosters, which keep to the bottom of the safe area; its text is kept
  // on the panel, broken onto lines and shrunk as it needs.
  panel->transform().SetLocalPosition({0, -3.5f, 0});
  Ui::AnchorTo(panel, {0, -1});
  Ui::Image(panel, "Back", "panel_dark", {0, 0}, {5.7f, 1.4f}, kTutorialOrder, Color{1, 1, 1, 0.94f});
  Ui::Boxed(Ui::Label(panel, "Text", "", {0, 0}, 34, kTutorialOrder + 1), {5.3f, 1.2f}, platform::TextFit::Wrap);
  panel->SetActive(false);
  set.tutorialPanel = panel;

  GameObject* hand = scene.CreateObject("TutorialHand");
  auto* sr = hand->AddComponent<platform::SpriteRenderer>();
  sr->sprite = "tutorial_hand";
  sr->sortingLayerName = Ui::kLayer;
  sr->sortingOrder = kTutorialOrder + 2;
  hand->AddComponent<TutorialHand>();
  hand->SetActive(false);
  set.tutorialHand = hand;
}

}  // namespace Quillet::Scripts::Menus

namespace Quillet::Scripts::Core::screens {

using platform::GameObject;

void ShowTutorial(const Localization::LocalText& text, platform::Vector3 from, platform::Vector3 to) {
  Menus::ScreenSet* set = Menus::ScreenSet::THIS.get();
  if (!set) return;
  if (GameObject* panel = set->tutorialPanel.get()) {
    if (auto* label = Menus::Ui::ChildComponent<platform::TextLabel>(panel, "Text"))
      Localization::Show(*label, Menus::WrapText(text, 34));
    panel->SetActive(!text.text.empty());
  }
  if (GameObject* hand = set->tutorialHand.get()) {
    if (auto* h = hand->GetComponent<Menus::TutorialHand>()) h->from = from, h->to = to;
    hand->SetActive(false);
    hand->SetActive(true);
  }
}

void HideTutorial() {
  Menus::ScreenSet* set = Menus::ScreenSet::THIS.get();
  if (!set) return;
  for (GameObject* go : {set->tutorialPanel.get(), set->tutorialHand.get()})
    if (go) go->SetActive(false);
}

}  // namespace Quillet::Scripts::Core::screens
