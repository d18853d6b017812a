/*
 * Offers the languages that have a text file and switches to the one picked. Refresh fills the
 * cultures and the dropdown's options in step, so one index serves both. A pick goes through
 * SetValue to the callback connected in Awake, which loads the language and records it for the
 * run.
 */
#include "localisation/LanguageSelectionGame.h"

#include "localisation/CrosssceneData.h"
#include "localisation/LocalizationManager.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Template.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace Quillet::Scripts::Localization {

namespace {
std::string Upper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values other than EOF, which a plain char can hold; hence
  // the cast.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

void LanguageDropdown::SetValue(int v) {
  if (v < 0 || v >= int(options.size())) {
    platform::Log::Warn("language dropdown: no option {} (there are {})", v, options.size());
    return;
  }
  // Stored before the callback runs, because OnChangeLanguage takes no argument and reads the
  // index from here.
  value = v;
  if (onValueChanged) onValueChanged();
}

void LanguageSelectionGame::Awake() {
  dropdown.onValueChanged = [this] { OnChangeLanguage(); };
  Refresh();
}

void LanguageSelectionGame::Refresh() {
  std::set<std::string> files;
  for (const std::string& path : platform::Resources::List("Localization", ".txt"))
    files.insert(path.substr(path.find('/') + 1));

  cultures_.clear();
  dropdown.options.clear();
  for (const Culture& c : Cultures()) {
    if (!files.contains(std::string(c.displayName))) continue;
    cultures_.push_back(&c);
    dropdown.options.push_back(Upper(c.shortName));
  }

  // Assigned directly, not through SetValue, so rebuilding the list does not load a language. If
  // the current language has no option, the value stays 0 while the caption still shows that
  // language.
  dropdown.value = 0;
  dropdown.captionText.clear();
  if (const Culture* current = FindCultureByEnglishName(LanguageName(LocalizationManager::CurrentLanguage()))) {
    dropdown.captionText = Upper(current->shortName);
    // Compares addresses, so the lookup has to return an element of the same culture table the
    // list was built from.
    auto it = std::find(cultures_.begin(), cultures_.end(), current);
    if (it != cultures_.end()) dropdown.value = int(it - cultures_.begin());
  }
}

void LanguageSelectionGame::OnChangeLanguage() {
  if (dropdown.value < 0 || dropdown.value >= int(cultures_.size())) {
    platform::Log::Warn("language dropdown: option {} has no culture", dropdown.value);
    return;
  }
  const Culture* culture = cultures_[size_t(dropdown.value)];
  auto language = LanguageFromName(culture->englishName);
  if (!language) {
    platform::Log::Warn("language dropdown: '{}' is not a language name", culture->englishName);
    return;
  }
  LocalizationManager::LoadLanguage(*language);
  CrosssceneData::selectedLanguage = *language;
  dropdown.captionText = dropdown.options[size_t(dropdown.value)];
}

}  // namespace Quillet::Scripts::Localization
