/*
 * Chooses the language of the run, loads its texts into a class-wide table and answers lookups
 * from it. The first instance to awake reads the debug settings, picks a language with their help
 * and loads it; later calls to LoadLanguage switch it. A load settles the table and the current
 * language before it raises the event, so listeners already see the new state.
 */
#include "localisation/LocalizationManager.h"

#include "localisation/CrosssceneData.h"
#include "localisation/LanguageFile.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Template.h"

#include <cstdlib>
#include <string_view>

namespace Quillet::Scripts::Localization {

platform::Ref<LocalizationManager> LocalizationManager::THIS;
platform::DebugSettings LocalizationManager::_debugSettings;
std::map<int, std::string> LocalizationManager::_dic;
platform::Event<> LocalizationManager::OnLanguageLoaded;
SystemLanguage LocalizationManager::currentLanguage_ = SystemLanguage::English;
std::optional<bool> LocalizationManager::editorOverride_;

bool LocalizationManager::RunningInEditor() {
  if (editorOverride_) return *editorOverride_;
#ifndef NDEBUG
  return true;
#else
  const char* dev = std::getenv("GD_DEVELOPMENT");
  return dev && *dev && std::string_view(dev) != "0";
#endif
}

SystemLanguage LocalizationManager::GetSystemLanguage(const platform::DebugSettings& debugSettings) {
  if (CrosssceneData::selectedLanguage) return *CrosssceneData::selectedLanguage;
  if (RunningInEditor() && !debugSettings.TestLanguage.empty()) {
    if (auto test = LanguageFromName(debugSettings.TestLanguage)) return *test;
    platform::Log::Warn("DebugSettings.TestLanguage '{}' is not a language name; using the system language",
                        debugSettings.TestLanguage);
  }
  return DeviceSystemLanguage();
}

void LocalizationManager::LoadLanguage(SystemLanguage language) {
  SystemLanguage loaded = language;
  std::string path = LanguageResourcePath(language);
  std::optional<std::string> text = platform::Resources::LoadText(path);
  if (!text && language != SystemLanguage::English) {
    loaded = SystemLanguage::English;
    // The path follows the fallback, so the warnings below name the file that was actually read.
    path = LanguageResourcePath(loaded);
    text = platform::Resources::LoadText(path);
    if (text) platform::Log::Info("no language file for {}; using {}", LanguageName(language), LanguageName(loaded));
  }

  // Emptied even when no file was found, so texts of the previous language do not linger.
  _dic = {};
  if (!text) {
    platform::Log::Warn("no language file for {} and no {}.txt; localised labels stay empty", LanguageName(language), path);
    currentLanguage_ = language;
  } else {
    LanguageTable table = ParseLanguageFile(*text);
    for (const auto& p : table.problems) platform::Log::Warn("{}.txt: line {}: {}", path, p.line, p.reason);
    _dic = std::move(table.texts);
    currentLanguage_ = loaded;
  }
  // Raised after a load without a file as well, since the table has changed then too.
  OnLanguageLoaded.Raise();
}

std::string LocalizationManager::GetText(int id, const std::string& defaultText) {
  // With only id 12 in the table, asking for 13 with the default "Play" gives "Play"; with an
  // empty table the same call gives "".
  if (_dic.empty()) return "";
  auto it = _dic.find(id);
  if (it != _dic.end() && !it->second.empty()) return it->second;
  return defaultText;
}

void LocalizationManager::Awake() {
  // A further instance, such as one brought in by another scene, removes its whole game object and
  // leaves before loading, so the language in use is not reset.
  if (THIS && THIS.get() != this) {
    scene().Destroy(&gameObject());
    return;
  }
  THIS = this;
  scene().DontDestroyOnLoad(&gameObject());
  _debugSettings = platform::DebugSettings::Load();
  LoadLanguage(GetSystemLanguage(_debugSettings));
}

}  // namespace Quillet::Scripts::Localization
