// The language table, the choice of language, localised labels and the language selector.
#include "LocalisationSupport.h"

#include "localisation/LanguageSelectionGame.h"
#include "localisation/LocalizeText.h"
#include "platform/Engine.h"
#include "platform/Languages.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Template.h"
#include "platform/sdl/SdlLanguages.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using namespace loc_test;
using platform::TextLabel;

TEST(SystemLanguage, NamesValuesAndCulturesAgree) {
  EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
  EXPECT_EQ(LanguageName(SystemLanguage::English), "English");
  EXPECT_EQ(LanguageName(SystemLanguage::SerboCroatian), "SerboCroatian");
  // A value that has no name gives an empty string, not a failure.
  EXPECT_EQ(LanguageName(static_cast<SystemLanguage>(43)), "");
  // Every value must survive the trip to its name and back, so two values sharing a name would
  // fail here.
  for (int i = 0; i < kSystemLanguageCount; ++i) {
    auto lang = static_cast<SystemLanguage>(i);
    EXPECT_EQ(LanguageFromName(LanguageName(lang)), lang) << i;
  }
  // The lookup by name is exact in case, unlike the lookup by locale, which accepts "EN_gb" below.
  EXPECT_FALSE(LanguageFromName("english").has_value());
  EXPECT_FALSE(LanguageFromName("").has_value());
  // There is one culture fewer than there are language values, so at least one value has no
  // culture and can't be reached by a short name.
  ASSERT_EQ(Cultures().size(), size_t(kSystemLanguageCount - 1));
  for (const Culture& c : Cultures()) {
    EXPECT_EQ(LanguageFromName(c.englishName), c.language) << c.shortName;
    EXPECT_EQ(LanguageFromLocale(c.shortName), c.language) << c.shortName;
  }
}

TEST(SystemLanguage, LocaleNames) {
  // The rows cover both separators, mixed case, and encoding and modifier suffixes. Chinese is the
  // case where the language code is not enough: the region or script picks simplified or
  // traditional, and a bare "zh" stays generic. "iw" is the older code for Hebrew.
  const std::pair<const char*, SystemLanguage> rows[] = {
      {"de_DE.UTF-8", SystemLanguage::German},      {"en-US", SystemLanguage::English},
      {"EN_gb", SystemLanguage::English},           {"fr_FR@euro", SystemLanguage::French},
      {"pt_BR.utf8", SystemLanguage::Portuguese},   {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_TW", SystemLanguage::ChineseTraditional}, {"zh-Hant-HK", SystemLanguage::ChineseTraditional},
      {"zh", SystemLanguage::Chinese},              {"nb_NO", SystemLanguage::Norwegian},
      {"hr_HR", SystemLanguage::SerboCroatian},     {"iw", SystemLanguage::Hebrew},
      {"C", SystemLanguage::Unknown},               {"C.UTF-8", SystemLanguage::Unknown},
      {"POSIX", SystemLanguage::Unknown},           {"", SystemLanguage::Unknown},
      {"xx_YY", SystemLanguage::Unknown},
  };
  for (auto [locale, lang] : rows) EXPECT_EQ(LanguageFromLocale(locale), lang) << locale;
}

TEST_F(LocalisationTest, TheEnvironmentNamesTheDeviceLanguage) {
  // The fixture has unset all four variables, so nothing names a language yet.
  EXPECT_EQ(DeviceSystemLanguage(), SystemLanguage::Unknown);
  ::setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(DeviceSystemLanguage(), SystemLanguage::German);
  ::setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
  // LANG still says German here: LC_MESSAGES outranks it.
  EXPECT_EQ(DeviceSystemLanguage(), SystemLanguage::French);
  ::setenv("LC_ALL", "C", 1);  // LC_ALL rules, even when it says nothing about a language
  EXPECT_EQ(DeviceSystemLanguage(), SystemLanguage::Unknown);
}

// The engine's preferred languages come first: the first one the game knows wins, and
// the environment speaks when none is known.
TEST_F(LocalisationTest, TheEnginesPreferredLanguagesComeBeforeTheEnvironment) {
  // The test keeps its own pointer to this source and changes the list after handing it over,
  // which works because DeviceSystemLanguage asks for the locales anew on each call.
  struct Fixed : platform::PreferredLanguages {
    std::vector<std::string> locales;
    std::vector<std::string> Locales() const override { return locales; }
  };
  auto fixed = std::make_shared<Fixed>();
  platform::SetLanguages(fixed);
  ::setenv("LANG", "de_DE.UTF-8", 1);
  // "xx_YY" maps to no language and is skipped, "pt_BR" is the first known one, and "fr_FR" is
  // never chosen.
  fixed->locales = {"xx_YY", "pt_BR", "fr_FR"};
  EXPECT_EQ(DeviceSystemLanguage(), SystemLanguage::Portuguese);
  fixed->locales = {"xx_YY"};
  EXPECT_EQ(DeviceSystemLanguage(), SystemLanguage::German);
  // The source of languages is shared by the whole process and the fixture's TearDown does not
  // reset it, so a test that sets one has to take it out itself.
  platform::SetLanguages(nullptr);
}

// SDL also reads the user's list of preferred languages (LANGUAGE); it is asked only once
// it has been initialised.
TEST_F(LocalisationTest, SdlsPreferredLocalesWinOnceSdlRuns) {
  platform::SetLanguages(std::make_shared<platform::sdl::SdlLanguages>());
  ::setenv("LANGUAGE", "it", 1);  // the C library's variables say nothing
  // With 0 as its argument SDL_WasInit reports all running subsystems. One left running by an
  // earlier test would make the next expectation meaningless.
  ASSERT_EQ(SDL_WasInit(0), 0u);
  // LANGUAGE is already set to Italian, but the fallback to the environment does not read it, so
  // the answer is Unknown until SDL runs.
  EXPECT_EQ(DeviceSystemLanguage(), SystemLanguage::Unknown);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  EXPECT_EQ(DeviceSystemLanguage(), SystemLanguage::Italian);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  platform::SetLanguages(nullptr);
}

// The order checked is the player's choice, then the test language while in the editor, then the
// device language, which is German through LANG.
TEST_F(LocalisationTest, GetSystemLanguagePrefersThePlayerThenTheTestLanguageThenTheDevice) {
  ::setenv("LANG", "de_DE.UTF-8", 1);
  platform::DebugSettings debug;
  debug.TestLanguage = "French";

  // Outside the editor the test language is ignored, although it is set to French.
  LocalizationManager::SetRunningInEditor(false);
  EXPECT_EQ(LocalizationManager::GetSystemLanguage(debug), SystemLanguage::German);

  LocalizationManager::SetRunningInEditor(true);
  EXPECT_EQ(LocalizationManager::GetSystemLanguage(debug), SystemLanguage::French);
  // An empty test language counts as not set and raises no complaint about its name, while an
  // unknown one is logged; both end at the device language.
  debug.TestLanguage = "";
  EXPECT_EQ(LocalizationManager::GetSystemLanguage(debug), SystemLanguage::German);
  debug.TestLanguage = "Klingon";
  {
    platform::LogCapture log;
    EXPECT_EQ(LocalizationManager::GetSystemLanguage(debug), SystemLanguage::German);
    EXPECT_TRUE(log.Contains("'Klingon' is not a language name"));
  }

  debug.TestLanguage = "French";
  // The player's choice wins in the editor, where French would otherwise apply, and outside it,
  // where German would.
  CrosssceneData::selectedLanguage = SystemLanguage::Spanish;
  EXPECT_EQ(LocalizationManager::GetSystemLanguage(debug), SystemLanguage::Spanish);
  LocalizationManager::SetRunningInEditor(false);
  EXPECT_EQ(LocalizationManager::GetSystemLanguage(debug), SystemLanguage::Spanish);
}

// Two kinds of "nothing found" differ here. With an empty table GetText returns an empty string
// and ignores the default; with a filled table, a missing or blank entry returns the default.
TEST_F(LocalisationTest, GetTextFallsBackToTheDefaultButAnEmptyTableGivesNothing) {
  // English is also the fallback, so when its file is missing too the table stays empty.
  LocalizationManager::LoadLanguage(SystemLanguage::English);  // no files at all
  EXPECT_TRUE(LocalizationManager::_dic.empty());
  EXPECT_EQ(LocalizationManager::GetText(1, "Play"), "");

  WriteLanguage("English", "1: Play now\n2:\n");
  LocalizationManager::LoadLanguage(SystemLanguage::English);
  EXPECT_EQ(LocalizationManager::GetText(1, "Play"), "Play now");
  EXPECT_EQ(LocalizationManager::GetText(2, "Level"), "Level");  // empty entry
  EXPECT_EQ(LocalizationManager::GetText(3, "Moves"), "Moves");  // no entry
}

// CurrentLanguage names the language that was really loaded, not the one asked for: asking for
// French without a French file reports English.
TEST_F(LocalisationTest, AMissingLanguageFallsBackToEnglishAndTheTableIsReplaced) {
  WriteLanguage("English", "1: Play\n2: Level\n");
  WriteLanguage("German", "1: Spielen\n");
  LocalizationManager::LoadLanguage(SystemLanguage::German);
  EXPECT_EQ(LocalizationManager::CurrentLanguage(), SystemLanguage::German);
  EXPECT_EQ(LocalizationManager::GetText(1, "x"), "Spielen");
  // The German file has no entry 2, so the caller's default comes back and not the English
  // "Level". Fallback works on whole files, never on single entries.
  EXPECT_EQ(LocalizationManager::GetText(2, "x"), "x") << "no English texts mixed in";

  LocalizationManager::LoadLanguage(SystemLanguage::French);
  EXPECT_EQ(LocalizationManager::CurrentLanguage(), SystemLanguage::English);
  EXPECT_EQ(LocalizationManager::GetText(1, "x"), "Play");
  // Unknown ends at English in the same way as a language without a file.
  LocalizationManager::LoadLanguage(SystemLanguage::Unknown);
  EXPECT_EQ(LocalizationManager::GetText(2, "x"), "Level");
}

// A label with its translation, built inactive (as a template is) and then switched on
// when asked.
TextLabel* MakeLabel(platform::Engine& engine, const std::string& authored, int id, bool active = true) {
  auto* go = engine.scene().CreateObject("Label");
  // The label looks up its text at the moment it becomes active, so the authored text and the id
  // must both be in place before that.
  go->SetActive(false);
  auto* label = go->AddComponent<TextLabel>();
  label->text = authored;
  go->AddComponent<LocalizeText>()->instanceID = id;
  go->SetActive(active);
  return label;
}

TEST_F(LocalisationTest, ALabelTakesItsTextWhenItBecomesActive) {
  WriteLanguage("English", "12: Level complete\n5:\n");
  WriteLanguage("German", "12: Level geschafft\n");
  LocalizationManager::LoadLanguage(SystemLanguage::English);
  platform::Engine engine;

  EXPECT_EQ(MakeLabel(engine, "authored", 12)->text, "Level complete");
  EXPECT_EQ(MakeLabel(engine, "authored", 5)->text, "authored") << "empty entry";
  EXPECT_EQ(MakeLabel(engine, "authored", 77)->text, "authored") << "no entry";

  // While the object has never been active the authored text is untouched, which shows that adding
  // the component alone translates nothing.
  TextLabel* later = MakeLabel(engine, "authored", 12, false);
  EXPECT_EQ(later->text, "authored");
  later->gameObject().SetActive(true);
  EXPECT_EQ(later->text, "Level complete");
  auto* loc = later->GetComponent<LocalizeText>();
  // The authored text is kept beside the translated one, so a later change of language still has
  // the original to fall back on.
  EXPECT_EQ(loc->_originalText, "authored");
  EXPECT_EQ(loc->_currentText, "Level complete");

  // Active labels follow a change of language; inactive ones change when they show again.
  TextLabel* hidden = MakeLabel(engine, "authored", 12);
  hidden->gameObject().SetActive(false);
  // LoadLanguage itself refreshes the active labels; no frame is run between this call and the
  // checks.
  LocalizationManager::LoadLanguage(SystemLanguage::German);
  EXPECT_EQ(later->text, "Level geschafft");
  EXPECT_EQ(hidden->text, "Level complete");
  hidden->gameObject().SetActive(true);
  EXPECT_EQ(hidden->text, "Level geschafft");
}

TEST_F(LocalisationTest, WithoutAnyLanguageFileLabelsAreEmpty) {
  LocalizationManager::LoadLanguage(SystemLanguage::German);
  platform::Engine engine;
  // The empty table reaches the label as an empty string, so even the authored text disappears.
  // This differs from a missing entry in a loaded table, where the authored text stays.
  EXPECT_EQ(MakeLabel(engine, "authored", 12)->text, "");
}

TEST_F(LocalisationTest, ALabelTemplateReadsItsId) {
  WriteLanguage("English", "12: Level complete\n");
  LocalizationManager::LoadLanguage(SystemLanguage::English);
  platform::Engine engine;
  platform::Template t("UI/Label", nlohmann::json::parse(R"({"name": "Label", "components": [
      {"type": "TextLabel", "text": "authored"}, {"type": "LocalizeText", "instanceID": 12}]})"));
  platform::GameObject* go = engine.scene().Instantiate(t);
  ASSERT_NE(go, nullptr);
  // The translation is there as soon as Instantiate returns, without a frame being run.
  EXPECT_EQ(go->GetComponent<TextLabel>()->text, "Level complete");

  platform::Template bad("UI/Bad", nlohmann::json::parse(R"({"name": "Label", "components": [
      {"type": "TextLabel"}, {"type": "LocalizeText", "instanceID": "twelve"}]})"));
  platform::ContentErrors errs;
  errs.SetQuiet(true);
  EXPECT_FALSE(bad.Validate(errs));
  // Only the id that is not a number is reported; the TextLabel without a text is accepted.
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs.all()[0].field.find("instanceID"), std::string::npos) << errs.all()[0].ToString();
}

TEST_F(LocalisationTest, TheManagerLoadsTheLanguageOnceAndStaysForTheRun) {
  WriteLanguage("English", "1: Play\n");
  WriteLanguage("German", "1: Spielen\n");
  ::setenv("LANG", "de_DE.UTF-8", 1);
  LocalizationManager::SetRunningInEditor(false);
  platform::Engine engine;

  // Adding the component is enough to pick the language from LANG and load its file; the test
  // makes no LoadLanguage call of its own.
  auto* first = engine.scene().CreateObject("Localization")->AddComponent<LocalizationManager>();
  EXPECT_EQ(LocalizationManager::THIS.get(), first);
  EXPECT_EQ(LocalizationManager::GetText(1, "x"), "Spielen");

  auto* dupObject = engine.scene().CreateObject("Localization 2");
  dupObject->AddComponent<LocalizationManager>();
  // A second manager takes its whole game object down with it at once, and THIS keeps pointing at
  // the first.
  EXPECT_FALSE(dupObject->IsAlive());
  EXPECT_EQ(LocalizationManager::THIS.get(), first);

  engine.LoadScene("game");
  // The manager's object outlives the change of scene, so the loaded table keeps its owner.
  EXPECT_TRUE(LocalizationManager::THIS);
}

TEST_F(LocalisationTest, TheSelectorOffersTheLanguageFilesAndSwitchesLanguage) {
  WriteLanguage("English", "1: Play\n");
  WriteLanguage("German", "1: Spielen\n");
  WriteLanguage("Klingon", "1: Qapla\n");  // no culture has this name
  LocalizationManager::LoadLanguage(SystemLanguage::German);
  platform::Engine engine;
  TextLabel* label = MakeLabel(engine, "Play", 1);
  auto* selector = engine.scene().CreateObject("Languages")->AddComponent<LanguageSelectionGame>();

  // A file is offered only if a culture bears its name, so Klingon is left out. The options are
  // short names in capitals, and the current language decides which one is preselected: German, at
  // index 1.
  EXPECT_EQ(selector->dropdown.options, (std::vector<std::string>{"EN", "DE"}));
  EXPECT_EQ(selector->dropdown.captionText, "DE");
  EXPECT_EQ(selector->dropdown.value, 1);

  // One change of the dropdown stores the player's choice, loads the table and rewrites the label
  // that is already showing.
  selector->dropdown.SetValue(0);
  EXPECT_EQ(CrosssceneData::selectedLanguage, SystemLanguage::English);
  EXPECT_EQ(LocalizationManager::CurrentLanguage(), SystemLanguage::English);
  EXPECT_EQ(selector->dropdown.captionText, "EN");
  EXPECT_EQ(label->text, "Play");

  platform::LogCapture log;
  // With two options only 0 and 1 are valid. An index beyond them is logged and leaves the value
  // where it was.
  selector->dropdown.SetValue(5);
  EXPECT_EQ(selector->dropdown.value, 0);
  EXPECT_TRUE(log.Contains("no option 5"));

  // The player's choice outlives the scene and wins over everything else.
  platform::DebugSettings debug;
  LocalizationManager::SetRunningInEditor(true);
  debug.TestLanguage = "German";
  // German is the test language and the editor switch is on, yet the English picked in the
  // dropdown is returned.
  EXPECT_EQ(LocalizationManager::GetSystemLanguage(debug), SystemLanguage::English);
}

}  // namespace
