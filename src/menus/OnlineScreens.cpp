// The screens' answers to the online services (online/OnlineScreens.h).
#include "online/OnlineScreens.h"

#include "menus/MenuReference.h"
#include "menus/SettingsScreen.h"
#include "platform/Render.h"

namespace Quillet::Scripts::Online::onlineScreens {

using Menus::MenuReference;

namespace {
// Looked up afresh on each call; the result can be null, and the callers that touch the object
// test for that first.
platform::GameObject* Dialog() { return MenuReference::Get().CloudPrefs.get(); }
platform::GameObject* Loading() { return MenuReference::Get().Loading.get(); }
// The message is the first text label among the dialog's children.
platform::TextLabel* Message() {
  // The search includes inactive children, so the text can be read or set while the dialog is
  // hidden.
  platform::GameObject* d = Dialog();
  return d ? d->GetComponentInChildren<platform::TextLabel>(true) : nullptr;
}
}  // namespace

void OpenDialog(const Localization::LocalText& text) {
  platform::GameObject* d = Dialog();
  if (!d) return;
  // A dialog already up is hidden first, so opening it is a new showing for its components instead
  // of a change of text only.
  if (d->activeSelf()) d->SetActive(false);
  MenuReference::OpneMenu(d);
  // Written after the opening, so this text replaces whatever the opening left in the label.
  SetDialogText(text);
}

void SetDialogText(const Localization::LocalText& text) {
  if (platform::TextLabel* l = Message()) Localization::Show(*l, text);
}

// An empty string means either no label to read or a label without text.
std::string DialogText() {
  platform::TextLabel* l = Message();
  return l ? l->text : std::string();
}

bool IsDialogShown() { return MenuReference::IsShown(MenuReference::Get().CloudPrefs); }

void SwitchLoginButton() {
  platform::GameObject* d = Dialog();
  if (auto* login = d ? d->GetComponent<Menus::CloudLogin>() : nullptr) login->IsShowLogin();
}

void SwitchLoading() { MenuReference::OpneMenu(Loading()); }

void CloseLoading() {
  if (platform::GameObject* l = Loading()) MenuReference::CloseMenu(l);
}

bool IsLoadingShown() { return MenuReference::IsShown(MenuReference::Get().Loading); }

}  // namespace Quillet::Scripts::Online::onlineScreens
