// The screens' answers to the level controller (turn/LevelScreens.h).
#include "turn/LevelScreens.h"

#include "menus/FloatingScores.h"
#include "menus/MenuReference.h"
#include "menus/Navigation.h"
#include "menus/Screens.h"
#include "menus/Ui.h"
#include "turn/LevelManager.h"

namespace Quillet::Scripts::Core::screens {

using Menus::MenuReference;

namespace {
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

void Wire(LevelManager& lm) {
  MenuReference& menus = MenuReference::Get();
  platform::Ref<LevelManager> self(&lm);
  if (auto* b = MenuReference::Button(menus.PreFailedMenu.get(), "Continue"))
    b->OnClick = [self] {
      if (!self || !self->levelData) return;
      const bool bomb = PreFailedIsBomb();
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
      if (bomb)
        pf->SetBombFailed();
      else
        pf->SetFailed();
    }
  MenuReference::ShowMenu(menus.PreFailedMenu.get(), true);
}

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

}  // namespace Quillet::Scripts::Core::screens
