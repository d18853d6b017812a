#pragma once
// What the online services show of the screens, in one place: the cloud dialog (a
// message and its sign-in button), the busy indicator, and the OK of the dialog. The
// screens answer it (menus/OnlineScreens.cpp); the online services build no screen. Each
// call does nothing when the screens were not built.
#include <utility>  // before Events.h, which uses std::exchange

#include "localisation/Texts.h"
#include "platform/Events.h"

#include <string>

namespace Quillet::Scripts::Online::onlineScreens {

// Shows the cloud dialog (a dialog already up is shown again, not hidden) with a text.
void OpenDialog(const Localization::LocalText& text);
// The dialog's message as it was set (shown or not).
void SetDialogText(const Localization::LocalText& text);
std::string DialogText();
bool IsDialogShown();
// The dialog's sign-in button: shown <-> hidden.
void SwitchLoginButton();
// The busy indicator: hidden <-> shown, and hidden.
void SwitchLoading();
void CloseLoading();
bool IsLoadingShown();
// Raised by the screens when the player presses the dialog's OK.
platform::Event<>& DialogOK();

}  // namespace Quillet::Scripts::Online::onlineScreens
