#pragma once
// turn interface stable
// The registry of menus by role. Each role is a scene object (made hidden when the
// registry starts, under "CanvasGlobal"); OpneMenu switches a menu between hidden and
// shown, CloseMenu hides the menu a scene object belongs to. A headless run reads
// IsShown and "presses" a menu's buttons (MenuButton) by name.
#include "platform/GameObject.h"
#include "platform/Object.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillet::Scripts::Menus {

// A button of a menu: pressing it runs OnClick.
class MenuButton : public platform::Component {
 public:
  std::function<void()> OnClick;
  void Press() {
    if (OnClick) OnClick();
  }
};

// The pre-failed menu's two forms.
class PreFailed : public platform::Component {
 public:
  enum class Form { None, Failed, Bomb };
  Form form = Form::None;
  void SetFailed() { form = Form::Failed; }
  void SetBombFailed() { form = Form::Bomb; }
};

// A component on a menu that OpneMenu tells when it switches that menu (the settings
// menu's cloud guard listens so).
class MenuSwitchListener : public platform::Component {
 public:
  virtual void OnMenuSwitched() = 0;
};

class MenuReference : public platform::Component {
 public:
  static platform::Ref<MenuReference> THIS;

  platform::Ref<platform::GameObject> MenuPlay, MenuComplete, MenuFailed, PreFailedMenu, Pause, PreCompleteBanner,
      Loading, Settings, LifeShop, GemsShop, Daily, Reward,
      // The cloud save's dialog: a message label among its children and a CloudLogin.
      CloudPrefs;

  void Awake() override;
  void OnDestroy() override;

  // The registry in the scene, made (with its menus) when there is none.
  static MenuReference& Get();
  // Hidden -> shown, shown -> hidden; then the menu's MenuSwitchListeners are told.
  static void OpneMenu(platform::GameObject* menu);
  // Shows or hides (a no-op for a missing menu).
  static void ShowMenu(platform::GameObject* menu, bool show);
  // Hides the menu `obj` belongs to (obj itself or the nearest parent that is a menu).
  static void CloseMenu(platform::GameObject* obj);
  static bool IsShown(const platform::Ref<platform::GameObject>& menu);
  // The button of that name on the menu (made on first use), for wiring and pressing.
  static MenuButton* Button(platform::GameObject* menu, std::string_view name);
  // Presses the named button of a menu; false when the menu or button is missing.
  static bool Press(platform::GameObject* menu, std::string_view name);

  // Roles and their objects, for logs and the replay.
  std::vector<std::pair<std::string, platform::GameObject*>> Menus() const;

 private:
  platform::Ref<platform::GameObject> Make(const std::string& name);
};

}  // namespace Quillet::Scripts::Menus
