/*
 * Finds or creates the menu objects and works them through their active flags and named child
 * buttons. Awake fills the roles through Make, so it has to run before a role is read; Get creates
 * the registry when THIS is empty. The static functions keep no state of their own and act on
 * whichever menu they are given.
 */
#include "menus/MenuReference.h"

#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Template.h"

namespace Quillet::Scripts::Menus {

platform::Ref<MenuReference> MenuReference::THIS;

namespace {
// Marks a scene object as a menu (CloseMenu looks for it).
class MenuTag : public platform::Component {};
}  // namespace

// An object of that name already in the scene is reused with its children and components, and
// stays under its present parent. Found or new, it leaves here tagged once and hidden.
platform::Ref<platform::GameObject> MenuReference::Make(const std::string& name) {
  platform::GameObject* canvas = scene().Find("CanvasGlobal", true);
  if (!canvas) canvas = scene().CreateObject("CanvasGlobal");
  platform::GameObject* go = scene().Find(name, true);
  if (!go) go = scene().CreateObject(name, &canvas->transform());
  if (!go->GetComponent<MenuTag>()) go->AddComponent<MenuTag>();
  go->SetActive(false);
  return go;
}

void MenuReference::Awake() {
  if (THIS && THIS.get() != this) {
    platform::Destroy(&gameObject());
    return;
  }
  THIS = this;
  MenuPlay = Make("MenuPlay");
  MenuComplete = Make("MenuComplete");
  MenuFailed = Make("MenuFailed");
  PreFailedMenu = Make("PreFailed");
  // ShowPreFailed and PreFailedIsBomb keep the menu's form in this component, so it must be there.
  if (!PreFailedMenu->GetComponent<PreFailed>()) PreFailedMenu->AddComponent<PreFailed>();
  Pause = Make("MenuPause");
  PreCompleteBanner = Make("PreCompleteBanner");
  Loading = Make("Loading");
  Settings = Make("Settings");
  LifeShop = Make("LifeShop");
  GemsShop = Make("GemsShop");
  Daily = Make("Daily");
  Reward = Make("Reward");
  CloudPrefs = Make("CloudPrefs");
}

void MenuReference::OnDestroy() {
  if (THIS.get() == this) THIS.reset();
}

MenuReference& MenuReference::Get() {
  if (MenuReference* m = THIS.get()) return *m;
  return *platform::Engine::Current().scene().CreateObject("MenuReference")->AddComponent<MenuReference>();
}

void MenuReference::OpneMenu(platform::GameObject* menu) {
  if (!menu) return;
  menu->SetActive(!menu->activeSelf());
  // Listeners are told after the switch, so activeSelf already gives the new state. ShowMenu does
  // not tell them.
  for (MenuSwitchListener* l : menu->GetComponents<MenuSwitchListener>()) l->OnMenuSwitched();
}

void MenuReference::ShowMenu(platform::GameObject* menu, bool show) {
  if (menu) menu->SetActive(show);
}

void MenuReference::CloseMenu(platform::GameObject* obj) {
  // The walk stops at the first tagged object, so a menu nested in another is hidden alone.
  // Without a tagged parent nothing happens.
  for (platform::Transform* t = obj ? &obj->transform() : nullptr; t; t = t->parent())
    if (t->gameObject().GetComponent<MenuTag>()) {
      t->gameObject().SetActive(false);
      return;
    }
}

bool MenuReference::IsShown(const platform::Ref<platform::GameObject>& menu) {
  return menu && menu->activeInHierarchy();
}

// Only direct children are searched. An unknown name makes a new, handlerless button instead of
// returning null, so a misspelt name goes unnoticed here.
MenuButton* MenuReference::Button(platform::GameObject* menu, std::string_view name) {
  if (!menu) return nullptr;
  for (platform::GameObject* c : menu->transform().children())
    if (c->name == name)
      if (auto* b = c->GetComponent<MenuButton>()) return b;
  platform::GameObject* go = menu->scene().CreateObject(std::string(name), &menu->transform());
  return go->AddComponent<MenuButton>();
}

bool MenuReference::Press(platform::GameObject* menu, std::string_view name) {
  if (!menu || !menu->activeInHierarchy()) return false;
  MenuButton* b = Button(menu, name);
  // A button that Button has just made has no handler, so pressing an unknown name ends here with
  // false.
  if (!b || !b->OnClick) return false;
  b->Press();
  return true;
}

std::vector<std::pair<std::string, platform::GameObject*>> MenuReference::Menus() const {
  // The names are roles, not always scene names: "Pause" stands for the object called "MenuPause".
  return {{"MenuPlay", MenuPlay.get()},   {"MenuComplete", MenuComplete.get()}, {"MenuFailed", MenuFailed.get()},
          {"PreFailed", PreFailedMenu.get()}, {"Pause", Pause.get()}, {"PreCompleteBanner", PreCompleteBanner.get()}};
}

}  // namespace Quillet::Scripts::Menus
