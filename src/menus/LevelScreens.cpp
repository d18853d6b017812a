// The screens' answers to the level controller (turn/LevelScreens.h).
#include "turn/LevelScreens.h"

#include "menus/FloatingScores.h"
#include "menus/MenuReference.h"
#include "menus/Navigation.h"
#include "menus/Screens.h"
#include "menus/Ui.h"
#include "platform/Render.h"

#include <algorithm>
#include "turn/LevelManager.h"

namespace Quillet::Scripts::Core::screens {

using Menus::MenuReference;

namespace {
// A value outside the cases gives null, which ShowMenu ignores.
platform::GameObject* MenuOf(Menu menu) {
  MenuReference& m = MenuReference::Get();
  switch (menu) {
    case Menu::LevelStart: return m.MenuPlay.get();
    case Menu::Failed: return m.MenuFailed.get();
    case Menu::Complete: return m.MenuComplete.get();
    case Menu::PreCompleteBanner: return m.PreCompleteBanner.get();
    case Menu::Pause: return m.Pause.get();
  }
  return nullptr;
}
}  // namespace

// Assigning OnClick replaces the handler before it, so wiring another controller takes the buttons
// over from the last one. The handlers test their Ref to the controller when clicked and look the
// menus up afresh, rather than holding on to the objects found here.
void Wire(LevelManager& lm) {
  MenuReference& menus = MenuReference::Get();
  platform::Ref<LevelManager> self(&lm);
  if (auto* b = MenuReference::Button(menus.PreFailedMenu.get(), "Continue"))
    b->OnClick = [self] {
      if (!self || !self->levelData) return;
      const bool bomb = PreFailedIsBomb();
      // The menu is hidden before the controller is called; in the other order, a menu the
      // controller shows again would be hidden straight away.
      MenuReference::ShowMenu(MenuReference::Get().PreFailedMenu.get(), false);
      self->ContinueAfterFailed(bomb);
    };
  if (auto* b = MenuReference::Button(menus.PreFailedMenu.get(), "Close"))
    b->OnClick = [self] {
      if (!self) return;
      MenuReference::ShowMenu(MenuReference::Get().PreFailedMenu.get(), false);
      self->GiveUp(PreFailedIsBomb());
    };
  if (auto* b = MenuReference::Button(menus.MenuPlay.get(), "Play"))
    b->OnClick = [self] {
      if (!self) return;
      MenuReference::ShowMenu(MenuReference::Get().MenuPlay.get(), false);
      self->gameStatus(GameState::PrepareGame);
    };
}

void Show(Menu menu, bool show) { MenuReference::ShowMenu(MenuOf(menu), show); }

void ShowPreFailed(bool bomb) {
  MenuReference& menus = MenuReference::Get();
  if (menus.PreFailedMenu)
    if (auto* pf = menus.PreFailedMenu->GetComponent<Menus::PreFailed>()) {
      // The form is set before the menu is shown, so it is already right when the menu becomes
      // active. It stays set after hiding, which lets the Close handler read it once the menu is
      // gone.
      if (bomb)
        pf->SetBombFailed();
      else
        pf->SetFailed();
    }
  MenuReference::ShowMenu(menus.PreFailedMenu.get(), true);
}

// A missing menu, a missing PreFailed component and the form None all count as not a bomb.
bool PreFailedIsBomb() {
  const auto& menu = MenuReference::Get().PreFailedMenu;
  const auto* pf = menu ? menu->GetComponent<Menus::PreFailed>() : nullptr;
  return pf && pf->form == Menus::PreFailed::Form::Bomb;
}

bool PointerConsumed() { return Menus::Ui::PointerConsumed(); }

bool KeysTaken() { return Menus::KeysTaken(); }

void Back() {
  if (Menus::ScreenSet::THIS) Menus::ScreenSet::Back();
}

void ShowScore(int value, float x, float y, int color) {
  if (Menus::FloatingScores* f = Menus::FloatingScores::THIS.get()) f->Show(value, {x, y, 0}, color);
}

ViewMargins PlayMargins(float aspect) {
  namespace Ui = Menus::Ui;
  const platform::Camera::Insets in = platform::Camera::safeArea();
  const float sw = float(platform::Camera::screenWidth()), sh = float(platform::Camera::screenHeight());
  // Pixel insets become fractions of the screen, the unit of all the margins returned.
  const platform::Camera::Insets f{in.left / sw, in.top / sh, in.right / sw, in.bottom / sh};
  // In design units the top bar reaches 1.44 below the top of the safe area and the
  // booster bar 1.1 above its bottom; a small gap keeps the field off both.
  const Ui::CanvasView v = Ui::ViewFor(aspect, 1.f, f);
  const float fullH = 2.f / v.scale;                       // the view's height in design units
  // The fallback aspect keeps the width above zero, since the side margin divides by it.
  const float fullW = fullH * (aspect > 0 ? aspect : 9.f / 16.f);
  ViewMargins m;
  // With no insets and a scale of 0.2 the view is 10 units high, so a bar of 1.44 plus the gap
  // gives 0.154 at the top, and one of 1.1 gives 0.12 at the bottom.
  m.top = f.top + (Ui::kTopBarHeight + 0.1f) / fullH;
  m.bottom = f.bottom + (Ui::kBottomBarHeight + 0.1f) / fullH;
  // One margin serves both sides, so the larger inset wins: 0.05 on the left and 0 on the right
  // reserve 0.05 on each.
  m.side = std::max(f.left, f.right) + 0.15f / fullW;
  return m;
}

}  // namespace Quillet::Scripts::Core::screens
