/*
 * Turns locale names into languages and languages into names, using two constant tables that
 * follow the numeric order of SystemLanguage. A device query walks the engine's preferred locales,
 * parses each one, and falls back to the environment's first locale when none names a known
 * language. Parsing lower-cases and splits the name, settles Chinese by script or region, and
 * looks up other codes among the aliases and then the culture table. Nothing here changes after
 * start, so the functions can be called in any order.
 */
#include "localisation/SystemLanguage.h"

#include "platform/Languages.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Quillet::Scripts::Localization {

namespace {

// Indexed by the numeric value of the enumeration, so entry 10 must be "English". A new language
// needs its entry at the matching place here and in kCultures, and kSystemLanguageCount must grow
// with it; a missing entry would leave an empty name at the end without a compile error.
constexpr std::array<std::string_view, kSystemLanguageCount> kNames = {
    "Afrikaans", "Arabic",     "Basque",     "Belarusian", "Bulgarian",     "Catalan",  "Chinese",
    "Czech",     "Danish",     "Dutch",      "English",    "Estonian",      "Faroese",  "Finnish",
    "French",    "German",     "Greek",      "Hebrew",     "Hungarian",     "Icelandic", "Indonesian",
    "Italian",   "Japanese",   "Korean",     "Latvian",    "Lithuanian",    "Norwegian", "Polish",
    "Portuguese", "Romanian",  "Russian",    "SerboCroatian", "Slovak",     "Slovenian", "Spanish",
    "Swedish",   "Thai",       "Turkish",    "Ukrainian",  "Vietnamese",    "ChineseSimplified",
    "ChineseTraditional", "Unknown"};

using L = SystemLanguage;
// One entry shorter than kNames because Unknown has no culture. The short names double as the
// codes FromLanguageCode compares with, so a plain language code must stay lower case here.
constexpr std::array<Culture, kSystemLanguageCount - 1> kCultures = {{
    {"af", "Afrikaans", "Afrikaans", L::Afrikaans},
    {"ar", "Arabic", "Arabic", L::Arabic},
    {"eu", "Basque", "Basque", L::Basque},
    {"be", "Belarusian", "Belarusian", L::Belarusian},
    {"bg", "Bulgarian", "Bulgarian", L::Bulgarian},
    {"ca", "Catalan", "Catalan", L::Catalan},
    {"zh", "Chinese", "Chinese", L::Chinese},
    {"cs", "Czech", "Czech", L::Czech},
    {"da", "Danish", "Danish", L::Danish},
    {"nl", "Dutch", "Dutch", L::Dutch},
    {"en", "English", "English", L::English},
    {"et", "Estonian", "Estonian", L::Estonian},
    {"fo", "Faroese", "Faroese", L::Faroese},
    {"fi", "Finnish", "Finnish", L::Finnish},
    {"fr", "French", "French", L::French},
    {"de", "German", "German", L::German},
    {"el", "Greek", "Greek", L::Greek},
    {"he", "Hebrew", "Hebrew", L::Hebrew},
    {"hu", "Hungarian", "Hungarian", L::Hungarian},
    {"is", "Icelandic", "Icelandic", L::Icelandic},
    {"id", "Indonesian", "Indonesian", L::Indonesian},
    {"it", "Italian", "Italian", L::Italian},
    {"ja", "Japanese", "Japanese", L::Japanese},
    {"ko", "Korean", "Korean", L::Korean},
    {"lv", "Latvian", "Latvian", L::Latvian},
    {"lt", "Lithuanian", "Lithuanian", L::Lithuanian},
    {"no", "Norwegian", "Norwegian", L::Norwegian},
    {"pl", "Polish", "Polish", L::Polish},
    {"pt", "Portuguese", "Portuguese", L::Portuguese},
    {"ro", "Romanian", "Romanian", L::Romanian},
    {"ru", "Russian", "Russian", L::Russian},
    {"sh", "SerboCroatian", "SerboCroatian", L::SerboCroatian},
    {"sk", "Slovak", "Slovak", L::Slovak},
    {"sl", "Slovenian", "Slovenian", L::Slovenian},
    {"es", "Spanish", "Spanish", L::Spanish},
    {"sv", "Swedish", "Swedish", L::Swedish},
    {"th", "Thai", "Thai", L::Thai},
    {"tr", "Turkish", "Turkish", L::Turkish},
    {"uk", "Ukrainian", "Ukrainian", L::Ukrainian},
    {"vi", "Vietnamese", "Vietnamese", L::Vietnamese},
    {"zh-Hans", "ChineseSimplified", "ChineseSimplified", L::ChineseSimplified},
    {"zh-Hant", "ChineseTraditional", "ChineseTraditional", L::ChineseTraditional},
}};

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can be.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Language codes that name a language of the table under another code.
SystemLanguage FromLanguageCode(const std::string& code) {
  // These codes have no row in kCultures, so they are caught before the search; "nb" would
  // otherwise end as Unknown although "no" is in the table.
  if (code == "nb" || code == "nn") return L::Norwegian;
  if (code == "sr" || code == "hr" || code == "bs") return L::SerboCroatian;
  if (code == "iw") return L::Hebrew;
  if (code == "in") return L::Indonesian;
  for (const Culture& c : kCultures)
    if (c.shortName == code) return c.language;
  return L::Unknown;
}

}  // namespace

std::string_view LanguageName(SystemLanguage language) {
  int i = static_cast<int>(language);
  // Guards against numbers cast to the enumeration, such as a stored value of 50. Unknown is 42
  // and passes, giving "Unknown".
  if (i < 0 || i >= kSystemLanguageCount) return {};
  return kNames[size_t(i)];
}

std::optional<SystemLanguage> LanguageFromName(std::string_view name) {
  // The position in the table is the language's value, so a match at index 15 is German. "Unknown"
  // is a name like the others and yields Unknown, not an empty result.
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<SystemLanguage>(i);
  return std::nullopt;
}

std::span<const Culture> Cultures() { return kCultures; }

const Culture* FindCultureByEnglishName(std::string_view englishName) {
  for (const Culture& c : kCultures)
    if (c.englishName == englishName) return &c;
  return nullptr;
}

// Cutting at the smaller of the two find results works when a mark is absent too, because npos is
// the largest size_t: with neither present the whole name is kept.
SystemLanguage LanguageFromLocale(std::string_view locale) {
  // "de_DE.UTF-8@euro": drop the encoding and modifier, then split language, script and
  // region at "_" or "-".
  locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
  std::string code, script, region;
  size_t sep = locale.find_first_of("_-");
  code = Lower(locale.substr(0, sep));
  while (sep != std::string_view::npos) {
    size_t next = locale.find_first_of("_-", sep + 1);
    // For the last part the count is npos, which takes the rest of the name.
    std::string part = Lower(locale.substr(sep + 1, next == std::string_view::npos ? next : next - sep - 1));
    // Scripts are told from regions by length alone: "zh-Hant-TW" gives script "hant" and region
    // "tw". Of the other parts only the first counts as the region.
    if (part.size() == 4) script = part;
    else if (region.empty()) region = part;
    sep = next;
  }
  // The encoding is already gone here, so "C.UTF-8" arrives as "c".
  if (code.empty() || code == "c" || code == "posix") return L::Unknown;
  if (code == "zh") {
    // Either mark is enough: "zh-Hans" and "zh_CN" both end here, while a bare "zh" falls through
    // to plain Chinese.
    if (script == "hans" || region == "cn" || region == "sg") return L::ChineseSimplified;
    if (script == "hant" || region == "tw" || region == "hk" || region == "mo") return L::ChineseTraditional;
    return L::Chinese;
  }
  return FromLanguageCode(code);
}

SystemLanguage EnvironmentLanguage() {
  const auto locales = platform::EnvironmentLanguages().Locales();
  return locales.empty() ? L::Unknown : LanguageFromLocale(locales.front());
}

SystemLanguage DeviceSystemLanguage() {
  // Entries that name no known language are passed over, so a list of "xx-YY" and "de-DE" gives
  // German.
  for (const std::string& locale : platform::Languages().Locales())
    if (SystemLanguage lang = LanguageFromLocale(locale); lang != L::Unknown) return lang;
  return EnvironmentLanguage();
}

}  // namespace Quillet::Scripts::Localization
