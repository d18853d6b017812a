// The screens' answers to the economy (economy/EconomyScreens.h).
#include "economy/EconomyScreens.h"

#include "economy/InitScript.h"
#include "menus/MenuReference.h"
#include "menus/Screens.h"
#include "menus/Ui.h"
#include "platform/Scene.h"

namespace Quillet::Scripts::Core::economyScreens {

using Menus::MenuReference;

namespace {
// Hands out a pointer to the registry's own Ref member rather than a copy, so it must not outlive
// the MenuReference component. A value outside the cases gives null, which Show and IsShown both
// check before use.
const platform::Ref<platform::GameObject>* RefOf(Menu menu) {
  MenuReference& m = MenuReference::Get();
  switch (menu) {
    case Menu::LevelStart: return &m.MenuPlay;
    case Menu::Reward: return &m.Reward;
    case Menu::LifeShop: return &m.LifeShop;
    case Menu::GemsShop: return &m.GemsShop;
    case Menu::PreFailed: return &m.PreFailedMenu;
  }
  return nullptr;
}
}  // namespace

void Show(Menu menu, bool show) {
  if (const auto* r = RefOf(menu)) MenuReference::ShowMenu(r->get(), show);
}

// Takes the object itself, for screens such as the rate dialog that have no role in RefOf. A null
// menu is ignored.
void Show(platform::GameObject* menu, bool show) { MenuReference::ShowMenu(menu, show); }

bool IsShown(Menu menu) {
  const auto* r = RefOf(menu);
  return r && MenuReference::IsShown(*r);
}

// Runs the same OnClick that screens::Wire puts on the button. The result is false while the menu
// is hidden or before a handler is set.
bool PressPreFailedClose() { return MenuReference::Press(MenuReference::Get().PreFailedMenu.get(), "Close"); }

platform::GameObject* MakeRateDialog(InitScript& economy) {
  namespace Ui = Menus::Ui;
  platform::GameObject* root = Ui::Canvas();
  platform::GameObject* dialog = root->scene().CreateObject("RateDialog", &root->transform());
  dialog->SetActive(false);
  // Both click handlers hold a Ref and test it when clicked, so a click that comes after its
  // target is gone does nothing.
  platform::Ref<InitScript> self(&economy);
  MenuReference::Button(dialog, "Rate")->OnClick = [self] {
    if (self) self->RateNow();
  };
  platform::Ref<platform::GameObject> shown(dialog);
  MenuReference::Button(dialog, "Later")->OnClick = [shown] {
    if (shown) shown->SetActive(false);
  };
  // Stretched over the menus' root, 5 units in from every side of the design view.
  // (The design's 5 canvas units, at 100 canvas units to a design unit.)
  constexpr float margin = 0.05f;
  // Each direction ends up 0.1 unit shorter than the full design view. The panel takes this whole
  // width but only 45% of the height.
  const platform::Vector2 size{2 * (Ui::kDesignHalfWidth - margin), 2 * (Ui::kDesignHalfHeight - margin)};
  Ui::Backdrop(dialog, 300);
  Ui::Panel(dialog, "Panel", {0, 0}, {size.x, size.y * 0.45f}, 301);
  using Localization::TextId;
  using Localization::Tr;
  // Sorting orders climb from the backdrop (300) through the panel (301) to texts and buttons
  // (302), which keeps the texts and buttons in front.
  Ui::Boxed(Ui::Label(dialog, "Title", Tr(TextId::RateQuestion), {0, 1.2f}, 52, 302, Ui::Colors::Title),
            {size.x - 0.5f, 0.7f});
  Ui::Boxed(Ui::Label(dialog, "Text", Tr(TextId::RateInStore), {0, 0.4f}, 40, 302), {size.x - 0.5f, 0.8f},
            platform::TextFit::Wrap);
  Ui::TextButton(dialog, "Rate", Tr(TextId::Rate), {-1.1f, -0.9f}, {1.9f, 0.8f}, 302);
  Ui::TextButton(dialog, "Later", Tr(TextId::Later), {1.1f, -0.9f}, {1.9f, 0.8f}, 302, "button_red");
  return dialog;
}

// Unlike the rate dialog, the screen is not hidden before it is returned. Its close button runs
// only the given callback, so taking the screen down is left to the caller.
platform::GameObject* MakeVideoScreen(std::function<void()> close) {
  namespace Ui = Menus::Ui;
  platform::GameObject* root = Ui::Canvas();
  platform::GameObject* go = root->scene().CreateObject("RewardedVideo", &root->transform());
  Ui::Backdrop(go, 400, {0, 0, 0, 0.9f});
  Ui::Boxed(Ui::Label(go, "Title", Localization::Tr(Localization::TextId::Video), {0, 0.3f}, 60, 401), {5.4f, 0.8f});
  Ui::IconButton(go, "Close", "icon_close", {Ui::kDesignHalfWidth - 0.5f, Ui::kDesignHalfHeight - 0.5f}, 0.7f, 402);
  MenuReference::Button(go, "Close")->OnClick = std::move(close);
  return go;
}

}  // namespace Quillet::Scripts::Core::economyScreens
