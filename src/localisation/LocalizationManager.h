#pragma once
// The language table of the run: one instance, kept across scene loads, that loads the
// texts of the player's language when it is created. The table itself is class-wide, so
// labels and menus read it through the static GetText.
#include "localisation/SystemLanguage.h"
#include "platform/DebugSettings.h"
#include "platform/Events.h"
#include "platform/GameObject.h"

#include <map>
#include <optional>
#include <string>

namespace Quillet::Scripts::Localization {

// A text for one language, as menus author them.
struct LanguageObject {
  SystemLanguage language = SystemLanguage::English;
  std::string text;
};

class LocalizationManager : public platform::Component {
 public:
  static platform::Ref<LocalizationManager> THIS;
  static platform::DebugSettings _debugSettings;
  static std::map<int, std::string> _dic;
  // Raised after every LoadLanguage, so labels on screen can follow a change of language.
  static platform::Event<> OnLanguageLoaded;

  // The player's choice of this run (CrosssceneData::selectedLanguage) when there is one;
  // else, when running in the editor, the debug settings' TestLanguage (when it is set and
  // names a language); else the device's system language.
  static SystemLanguage GetSystemLanguage(const platform::DebugSettings& debugSettings);

  // Replaces the table with the texts of "Localization/" + the language's name, or of the
  // English file when that language has none. With neither file the table is empty.
  // Damaged lines are skipped and logged (see LanguageFile.h).
  static void LoadLanguage(SystemLanguage language);

  // "" while the table is empty; else the table's text for id when it is not "", else
  // defaultText (also for an id the table lacks).
  static std::string GetText(int id, const std::string& defaultText);

  // The language whose file was loaded last (English after a fallback); the language
  // asked for when no file was found.
  static SystemLanguage CurrentLanguage() { return currentLanguage_; }

  // "Running in the editor": a debug build, or the environment variable GD_DEVELOPMENT
  // set to anything but "" or "0", unless SetRunningInEditor decided it.
  static bool RunningInEditor();
  static void SetRunningInEditor(std::optional<bool> editor) { editorOverride_ = editor; }

  void Awake() override;

 private:
  static SystemLanguage currentLanguage_;
  static std::optional<bool> editorOverride_;
};

}  // namespace Quillet::Scripts::Localization
