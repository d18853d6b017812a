#pragma once
// The language selector of the settings menu. The dropdown is a small model of its own
// (the options shown, the selected one, the caption) that the menu's control draws and
// drives: picking an option with SetValue calls OnChangeLanguage.
#include "localisation/SystemLanguage.h"
#include "platform/GameObject.h"

#include <functional>
#include <string>
#include <vector>

namespace Quillet::Scripts::Localization {

struct LanguageDropdown {
  std::vector<std::string> options;  // what each option shows ("EN", "DE", ...)
  int value = 0;                     // the selected option
  std::string captionText;           // what the closed dropdown shows
  std::function<void()> onValueChanged;

  // Selects option v and calls onValueChanged; an index outside the options is logged
  // and ignored.
  void SetValue(int v);
};

class LanguageSelectionGame : public platform::Component {
 public:
  LanguageDropdown dropdown;

  // Lists every culture whose display name is the name of a file under Localization/,
  // each shown as its short name in upper case, and captions the dropdown with the culture
  // of the language now loaded.
  void Awake() override;
  // Builds the list and the caption again (after language files changed, or when the
  // menu opens after another selector changed the language).
  void Refresh();
  // Loads the selected option's language and keeps it as the player's choice for the run.
  void OnChangeLanguage();

  // The cultures behind the options, in the same order.
  const std::vector<const Culture*>& cultures() const { return cultures_; }

 private:
  std::vector<const Culture*> cultures_;
};

}  // namespace Quillet::Scripts::Localization
