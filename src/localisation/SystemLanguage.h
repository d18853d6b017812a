#pragma once
// The system languages, the cultures the language selector offers, and the device's own
// language.
//
// A language's member name is also the name of its text file: SystemLanguage::German is
// content/Localization/German.txt. The numeric values are fixed (English is 10) because
// they are what other parts store.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Quillet::Scripts::Localization {

enum class SystemLanguage : int {
  Afrikaans = 0,
  Arabic = 1,
  Basque = 2,
  Belarusian = 3,
  Bulgarian = 4,
  Catalan = 5,
  Chinese = 6,
  Czech = 7,
  Danish = 8,
  Dutch = 9,
  English = 10,
  Estonian = 11,
  Faroese = 12,
  Finnish = 13,
  French = 14,
  German = 15,
  Greek = 16,
  Hebrew = 17,
  Hungarian = 18,
  Icelandic = 19,
  Indonesian = 20,
  Italian = 21,
  Japanese = 22,
  Korean = 23,
  Latvian = 24,
  Lithuanian = 25,
  Norwegian = 26,
  Polish = 27,
  Portuguese = 28,
  Romanian = 29,
  Russian = 30,
  SerboCroatian = 31,
  Slovak = 32,
  Slovenian = 33,
  Spanish = 34,
  Swedish = 35,
  Thai = 36,
  Turkish = 37,
  Ukrainian = 38,
  Vietnamese = 39,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,
};

inline constexpr int kSystemLanguageCount = 43;

// "English" for SystemLanguage::English; "" for a value outside the enumeration.
std::string_view LanguageName(SystemLanguage language);
// The member with exactly that name (case matters, as it does for file names); nothing
// for any other text.
std::optional<SystemLanguage> LanguageFromName(std::string_view name);

// A culture the platform knows. The platform's interface language is English, so a
// culture's display name is its English name; both are spelled as the language
// enumeration spells the language ("SerboCroatian", "ChineseSimplified"), which is what
// lets a language file, its culture and its language find each other by name.
struct Culture {
  std::string_view shortName;     // "en", "de", "zh-Hans"
  std::string_view englishName;   // "English", "German"
  std::string_view displayName;   // "English", "German"
  SystemLanguage language;
};

// One culture per language, in the enumeration's order (Unknown has none).
std::span<const Culture> Cultures();
// The first culture whose English name is that text; null when none.
const Culture* FindCultureByEnglishName(std::string_view englishName);

// The language of a locale name such as "de_DE.UTF-8", "de-DE", "pt_BR", "zh-Hant",
// "zh_TW" or "nb"; Unknown for "C", "POSIX", "" and anything not in the table.
SystemLanguage LanguageFromLocale(std::string_view locale);

// The device's system language: the first of the engine's preferred languages
// (platform::Languages) that names a known language; otherwise the environment: the
// first set of LC_ALL, LC_MESSAGES and LANG. Unknown when nothing tells.
SystemLanguage DeviceSystemLanguage();
// Only the environment part of DeviceSystemLanguage.
SystemLanguage EnvironmentLanguage();

}  // namespace Quillet::Scripts::Localization
