#pragma once
// The settings screen (MenuReference::Settings, opened from the map's gear button), the
// cloud save's dialog (MenuReference::CloudPrefs), the busy indicator
// (MenuReference::Loading) and the quit confirmation (Exit).
//
// Buttons, for MenuReference::Press:
//   Settings     "Sound", "Music" (toggles), "Lang_<XX>" (one per language: "Lang_EN",
//                "Lang_DE"), "Upload", "Download", "Close"
//   CloudPrefs   "OK", "Login" (shown when the cloud save asks for a sign-in)
//   Exit panel   "Quit", "Cancel"                          (ScreenSet::exitPanel)
//
// Opening and closing the settings go through MenuReference::OpneMenu, which runs the
// cloud guard (IsShowCloudButton): during play the cloud buttons are off and the level
// pauses under the menu; closing resumes it. Every label of these screens follows a
// change of language at once.
#include "menus/MenuReference.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/Routine.h"

#include <functional>
#include <string>

namespace platform { class Scene; }

namespace Quillet::Scripts::Menus {

// The cloud dialog's component: its sign-in button (shown when the cloud save asks for a
// sign-in) and its OK button.
class CloudLogin : public platform::Component {
 public:
  platform::Ref<platform::GameObject> LoginButton, OKButton;
  // Switches LoginButton between shown and hidden.
  void IsShowLogin();
  // The sign-in button: sign out, sign in again, busy indicator, switch the button.
  void ReLoginGoogle();
};

// The settings menu's cloud guard, run whenever OpneMenu switches the menu.
class IsShowCloudButton : public MenuSwitchListener {
 public:
  platform::Ref<platform::GameObject> Btn_Upload, Btn_Download, MaskPlane;
  void IsShowCloud();
  void OnMenuSwitched() override { IsShowCloud(); }
};

// The menu entry points of the cloud buttons.
class AnimationEventManager : public platform::Component {
 public:
  void UpLoadPrefs();
  void DownLoadPrefs();
};

// The busy indicator's countdown: 12 s after it is shown, still shown, it gives up with
// "Unable to connect to Google server!" in the cloud dialog.
class LoadingControl : public platform::Component {
 public:
  static constexpr float kGiveUpSeconds = 12.f;
  void OnEnable() override;

 private:
  static platform::Routine Countdown(platform::Ref<LoadingControl> self);
};

// The quit confirmation: the back key on the map (nothing else open, ScreenSet::Back)
// shows exitPanel.
class Exit : public platform::Component {
 public:
  // Ends the program; the window sets it. Empty: only logged.
  static std::function<void()> QuitApplication;

  platform::Ref<platform::GameObject> exitPanel;
  void CencelQuit();
  // Signs out of the game services and the authentication, then quits.
  void QuitGame();
};

// Builds the four screens (once) under the menus' root.
void BuildSettingsScreens(platform::Scene& scene);

}  // namespace Quillet::Scripts::Menus
