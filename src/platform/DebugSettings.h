#pragma once
// The developer settings record, content/Scriptable/DebugSettings.json.
//
// The log switches and time scales are diagnostics only; of everything here only
// enableHotkeys and the key bindings change play (the level controller's developer keys).
// Key bindings are key names as Input knows them ("W", "Escape", "F5", ...).
//
// A field that is missing keeps its default; a field with a bad value is reported (file,
// field, reason) and keeps its default, so a broken record never stops the game.
#include "platform/Content.h"
#include "platform/Input.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace platform {

struct DebugSettings {
  static constexpr std::string_view kResourcePath = "Scriptable/DebugSettings";

  // Log switches.
  bool BonusCombinesShowLog = false;
  bool DestroyLog = false;
  bool FallingLog = false;
  bool AI = false;
  bool ShowLogImmediately = false;

  // Developer keys.
  bool enableHotkeys = false;
  std::string Win = "W";
  std::string Lose = "L";
  std::string Restart = "R";
  std::string SubSwitch = "S";
  std::string Back = "Escape";
  std::string Regen = "G";

  // Time scales for watching timing faults: the game's clock, and the falls and swaps
  // of the items. 1 is normal speed; must be above 0.
  float TimeScale = 1;
  float TimeScaleItems = 1;

  // The language used when running on a desktop in development.
  std::string TestLanguage = "English";

  // The record at kResourcePath, read once and then served from a cache (per content
  // folder). Missing file: the defaults, with a warning in the log. Bad fields: logged.
  static DebugSettings Load();
  // Reads the file afresh and reports a missing file or bad fields to errs.
  static DebugSettings Load(ContentErrors& errs);
  // For the content checker: true when the file exists and every field is good.
  static bool Validate(ContentErrors& errs);
  // Forgets the cached record (after the content folder or the file changed).
  static void ClearCache();
  // The developer keys for this run whatever the record says (the program's --dev): the
  // shipped record has them off, so a player's W never wins a level.
  static void ForceDeveloperKeys(bool on);

  // From a parsed record; problems go to errs (when given, else to the log).
  static DebugSettings FromJson(const nlohmann::json& j, std::string_view file, ContentErrors* errs);
  nlohmann::json ToJson() const;

  KeyCode WinKey() const { return KeyFromName(Win); }
  KeyCode LoseKey() const { return KeyFromName(Lose); }
  KeyCode RestartKey() const { return KeyFromName(Restart); }
  KeyCode SubSwitchKey() const { return KeyFromName(SubSwitch); }
  KeyCode BackKey() const { return KeyFromName(Back); }
  KeyCode RegenKey() const { return KeyFromName(Regen); }
};

}  // namespace platform
