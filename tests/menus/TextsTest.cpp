// Every text the screens draw comes from the language files, in both languages: a walk
// through every screen of a whole game (map, level start, play, pause, the failed and
// complete screens, banners, shops, confirmations, daily reward, wheel, reward, settings,
// cloud dialog, busy indicator, quit question, rate prompt, video stand-in) after the
// player switched the language, checking each drawn label's origin (DrawnTexts.h).
#include "DrawnTexts.h"

#include "economy/InitScript.h"
#include "economy/Store.h"
#include "game/World.h"
#include "localisation/CrosssceneData.h"
#include "localisation/LocalizationManager.h"
#include "menus/MenuReference.h"
#include "menus/Screens.h"
#include "menus/Ui.h"
#include "online/OnlineScreens.h"
#include "online/OnlineTexts.h"
#include "platform/PlayerPrefs.h"
#include "turn/LevelManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <algorithm>
#include <set>

namespace {

namespace fs = std::filesystem;
using glimmerdale::game::World;
using glimmerdale::game::WorldOptions;
using Quillet::Scripts::GameState;
using Quillet::Scripts::Core::InitScript;
using Quillet::Scripts::Core::LevelManager;
using Quillet::Scripts::Localization::LocalizationManager;
using Quillet::Scripts::Localization::SystemLanguage;
using Quillet::Scripts::Menus::MenuReference;
using Quillet::Scripts::Menus::ScreenSet;
namespace Ui = Quillet::Scripts::Menus::Ui;
namespace Loc = Quillet::Scripts::Localization;

// Runs a whole offline game in its own directory, with the language picked through the settings
// buttons as a player would. Look gathers the faults and text ids of what is drawn at a step, Show
// and Banner bring up one screen and look at it, and the tests judge the collected results
// afterwards.
struct TextsWorld {
  // The process id keeps test processes that run side by side out of each other's saved data.
  fs::path dir = fs::temp_directory_path() / ("gd-texts-" + std::to_string(::getpid()));
  std::unique_ptr<World> world;
  // Collected instead of failing on the spot, so one walk reports every bad label it meets and not
  // just the first.
  std::vector<std::string> faults;
  std::set<int> idsSeen;
  // Stays -1 until Walk reaches the tutorial.
  int tutorialText = -1;

  explicit TextsWorld(SystemLanguage language) {
    // Clears what an earlier run with the same process id may have left, so the game starts
    // without saved progress.
    fs::remove_all(dir);
    WorldOptions o;
    o.data = dir;
    o.online = false;
    world = std::make_unique<World>(o);
    // Lives short of full (the life shop's timer and refill) and gems enough to buy.
    platform::PlayerPrefs::SetInt("Gems", 500);
    // The world already exists at this point, so the count in memory is set along with the stored
    // one to keep the two equal.
    InitScript::Gems = 500;
    engine().RunFrames(3);
    // The player picks the language in the settings, after every screen was built.
    MenuReference::OpneMenu(menus().Settings.get());
    engine().RunFrames(1);
    // Every language other than German takes the English button, so a third language needs its own
    // case here. The check on the current language below would catch it.
    const char* button = language == SystemLanguage::German ? "Lang_DE" : "Lang_EN";
    // EXPECT and not ASSERT: a fatal assertion returns from its function, which a constructor does
    // not allow.
    EXPECT_TRUE(MenuReference::Press(Ui::Child(menus().Settings.get(), "Languages"), button));
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), language);
    // The same call that opened the settings closes them when they are already open, leaving the
    // bare map for the test.
    MenuReference::OpneMenu(menus().Settings.get());
    engine().RunFrames(1);
  }
  // The world goes first, while its directory and the loaded language still exist. After that the
  // static language state is cleared, so the next world starts without a choice, and the files are
  // deleted last.
  ~TextsWorld() {
    world.reset();
    Loc::CrosssceneData::selectedLanguage.reset();
    LocalizationManager::_dic.clear();
    fs::remove_all(dir);
  }
  platform::Engine& engine() { return world->engine(); }
  MenuReference& menus() { return MenuReference::Get(); }
  LevelManager* lm() { return world->levelManager(); }
  ScreenSet& screens() { return *ScreenSet::THIS; }

  // Checks everything drawn now, naming the step.
  void Look(const std::string& step) {
    for (const drawn_texts::Drawn& d : drawn_texts::DrawnLabels(engine().scene())) {
      // Ids are recorded for faulty labels too, so a wrong text is reported once as a fault and
      // not again as never drawn.
      idsSeen.insert(d.ids.begin(), d.ids.end());
      if (!d.fault.empty()) faults.push_back(step + ": " + d.path + " \"" + d.text + "\" " + d.fault);
    }
  }
  // Shows a screen directly, without the play that would lead to it. Pass hideAfter as false when
  // the next step presses a button on that screen; the caller then has to hide it. A null menu
  // ends only this call, and the walk goes on.
  void Show(platform::GameObject* menu, const std::string& step, bool hideAfter = true) {
    ASSERT_NE(menu, nullptr) << step;
    MenuReference::ShowMenu(menu, true);
    engine().RunFrames(2);
    Look(step);
    if (hideAfter) MenuReference::ShowMenu(menu, false);
    engine().RunFrames(1);
  }
  void Banner(const char* name) {
    // Banners are found by their object name and switched on directly, past ShowMenu, so renaming
    // one in the scene fails here under its name.
    platform::GameObject* b = engine().scene().Find(name, true);
    ASSERT_NE(b, nullptr) << name;
    b->SetActive(true);
    engine().RunFrames(1);
    Look(name);
    b->SetActive(false);
  }
};

// The steps build on each other: a screen left open, a life spent or a video watched sets up the
// next look. A failed ASSERT leaves the walk early, but the test still reports the faults found up
// to then.
void Walk(TextsWorld& w) {
  MenuReference::OpneMenu(w.menus().Settings.get());
  w.engine().RunFrames(1);
  w.Look("settings");
  MenuReference::OpneMenu(w.menus().Settings.get());
  w.engine().RunFrames(1);
  w.Look("map");
  w.Show(w.menus().Daily.get(), "daily reward");
  w.Show(w.screens().wheel.get(), "bonus wheel");
  w.Show(w.menus().GemsShop.get(), "gem shop");
  w.Show(w.screens().boostShop.get(), "booster shop", false);
  ASSERT_TRUE(MenuReference::Press(w.screens().boostShop.get(), "Boost_Bomb"));
  w.engine().RunFrames(1);
  w.Look("booster question");
  // Declined, so the walk goes on without a purchase; the shop kept open for this step is then
  // hidden by hand.
  MenuReference::Press(w.screens().confirm.get(), "No");
  MenuReference::ShowMenu(w.screens().boostShop.get(), false);
  w.Show(w.menus().LifeShop.get(), "life shop, full");
  // The shop has one look before this and one after, so that both its full state and its countdown
  // to the next life are drawn.
  InitScript::Instance->SpendLife(1);
  w.Show(w.menus().LifeShop.get(), "life shop, a life short", false);
  ASSERT_TRUE(MenuReference::Press(w.menus().LifeShop.get(), "Video"));
  w.engine().RunFrames(2);
  w.Look("video");
  // Long enough for the video to run out and the reward window to open, which the next look needs.
  w.engine().RunSeconds(8);
  w.Look("reward of a video");
  MenuReference::ShowMenu(w.menus().Reward.get(), false);
  MenuReference::ShowMenu(w.menus().LifeShop.get(), false);
  // The day's gems claimed: the reward window says what came.
  MenuReference::ShowMenu(w.menus().Daily.get(), true);
  w.engine().RunFrames(1);
  ASSERT_TRUE(MenuReference::Press(w.menus().Daily.get(), "Ok"));
  w.engine().RunFrames(1);
  w.Look("daily reward claimed");
  MenuReference::ShowMenu(w.menus().Reward.get(), false);
  InitScript::Instance->ShowRate();
  w.engine().RunFrames(1);
  w.Look("rate prompt");
  // Switched off by hand so that the prompt isn't drawn again in the steps that follow.
  if (platform::GameObject* rate = w.engine().scene().Find("RateDialog", true)) rate->SetActive(false);
  Quillet::Scripts::Online::onlineScreens::OpenDialog(
      Quillet::Scripts::Online::OnlineText(Quillet::Scripts::Online::kTextLoginSuccessful));
  w.engine().RunFrames(2);
  w.Look("cloud dialog");
  MenuReference::CloseMenu(w.menus().CloudPrefs.get());
  w.Show(w.menus().Loading.get(), "busy");
  w.Show(w.screens().exitPanel.get(), "quit question");

  ASSERT_TRUE(ScreenSet::OpenLevelStart(1));
  w.engine().RunFrames(2);
  w.Look("level start");
  ASSERT_TRUE(MenuReference::Press(w.menus().MenuPlay.get(), "Play"));
  // Level 1 opens with its tutorial.
  ASSERT_TRUE(w.engine().RunUntil([&] { return w.lm()->gameStatus() == GameState::Tutorial; }, 20.f));
  w.engine().RunFrames(2);
  w.Look("tutorial");
  // The tutorial's text id comes from the level's data and not from a fixed TextId, so it is noted
  // here while the level is loaded and checked after the walk.
  w.tutorialText = w.lm()->levelData->tutorial.text;
  // Setting the status skips the tutorial instead of playing through it.
  w.lm()->gameStatus(GameState::Playing);
  w.engine().RunFrames(2);
  w.Look("play");
  w.Show(w.menus().Pause.get(), "pause", false);
  ASSERT_TRUE(MenuReference::Press(w.menus().Pause.get(), "Restart"));
  w.engine().RunFrames(1);
  w.Look("restart question");
  // "No" keeps the level running, and "Resume" then closes the pause menu that Show left open.
  MenuReference::Press(w.screens().confirm.get(), "No");
  MenuReference::Press(w.menus().Pause.get(), "Resume");
  w.engine().RunFrames(1);
  for (const char* b : {"CompleteWord", "FailedWord", "NoMoreMatches", "Gratz1", "Gratz2", "Gratz3", "Gratz4"}) w.Banner(b);
  // Two stars make the complete screen draw the TwoStars text, which the test expects among the
  // ids seen.
  w.lm()->stars = 2;
  w.Show(w.menus().PreCompleteBanner.get(), "pre-complete banner");
  w.Show(w.menus().PreFailedMenu.get(), "out of moves");
  w.Show(w.menus().MenuFailed.get(), "level failed");
  w.Show(w.menus().MenuComplete.get(), "level complete");
}

class EveryDrawnText : public ::testing::TestWithParam<SystemLanguage> {};

TEST_P(EveryDrawnText, ComesFromTheLanguageFilesInTheLanguageChosen) {
  TextsWorld w(GetParam());
  Walk(w);
  for (const std::string& f : w.faults) ADD_FAILURE() << f;
  // The walk reached the screens it names (their titles were drawn).
  using Loc::TextId;
  // Without this list a walk that stopped early or drew nothing would have no faults and pass. A
  // new screen in Walk should add an id here that is drawn nowhere else.
  for (TextId id : {TextId::Settings, TextId::DailyReward, TextId::BonusWheel, TextId::Boosters, TextId::BuyBoosterQuestion,
                    TextId::Lives, TextId::NextLifeIn, TextId::VideoSecondsLeft, TextId::GotLife, TextId::RateQuestion,
                    TextId::LoginSuccessful, TextId::GotGems, TextId::MoreGems, TextId::Loading, TextId::QuitQuestion, TextId::LevelNumber, TextId::Play,
                    TextId::Score, TextId::Pause, TextId::RestartLevelQuestion, TextId::TwoStars, TextId::MoreMoves,
                    TextId::LevelFailed, TextId::LevelComplete, TextId::Price, TextId::DayNumber, TextId::Great})
    EXPECT_TRUE(w.idsSeen.contains(int(id))) << "text " << int(id) << " was never drawn";
  EXPECT_TRUE(w.idsSeen.contains(w.tutorialText)) << "the tutorial's text " << w.tutorialText;
}

// The generator names each run after its language instead of a number, so a failure shows at once
// which language is wrong.
INSTANTIATE_TEST_SUITE_P(Languages, EveryDrawnText, ::testing::Values(SystemLanguage::English, SystemLanguage::German),
                         [](const auto& info) { return std::string(Loc::LanguageName(info.param)); });

// From the winning swap to the complete screen the player reads "Level complete" once:
// on the complete screen, not also on the banner before it.
TEST(WinningTexts, SayLevelCompleteOnce) {
  TextsWorld w(SystemLanguage::English);
  ASSERT_TRUE(ScreenSet::OpenLevelStart(1));
  w.engine().RunFrames(1);
  ASSERT_TRUE(MenuReference::Press(w.menus().MenuPlay.get(), "Play"));
  ASSERT_TRUE(w.engine().RunUntil([&] { return w.lm()->gameStatus() == GameState::Tutorial; }, 20.f));
  w.lm()->gameStatus(GameState::Playing);
  w.lm()->stars = 3;
  // Setting this status starts the winning sequence without a swap. The stars are set just before
  // it, since no play has earned them.
  w.lm()->gameStatus(GameState::PreWinAnimations);
  std::set<std::string> saidBy;  // the labels that showed it
  // The condition doubles as a probe: each time it is asked, it notes the labels showing the text,
  // so a banner that is visible only briefly is caught too. Being a set, saidBy counts a label
  // once however many frames it stays.
  const bool won = w.engine().RunUntil(
      [&] {
        for (const drawn_texts::Drawn& d : drawn_texts::DrawnLabels(w.engine().scene()))
          if (std::find(d.ids.begin(), d.ids.end(), int(Loc::TextId::LevelComplete)) != d.ids.end())
            saidBy.insert(d.path);
        return MenuReference::IsShown(w.menus().MenuComplete);
      },
      30.f);
  ASSERT_TRUE(won);
  // One more frame and one more look, so that the title of the screen that has just opened is not
  // missed.
  w.engine().RunFrames(1);
  for (const drawn_texts::Drawn& d : drawn_texts::DrawnLabels(w.engine().scene()))
    if (std::find(d.ids.begin(), d.ids.end(), int(Loc::TextId::LevelComplete)) != d.ids.end()) saidBy.insert(d.path);
  // Compared as a whole set: a second label saying it fails, and so does nobody saying it.
  EXPECT_EQ(saidBy, (std::set<std::string>{"CanvasGlobal/MenuComplete/Title"}));
}

// A label that showed a text and then a number keeps the number when the language
// changes; one that still shows the text follows the language.
TEST(FollowText, KeepsANumberSetSinceAndFollowsItsOwnText) {
  platform::Engine engine;
  LocalizationManager::LoadLanguage(SystemLanguage::English);
  auto* price = engine.scene().CreateObject("Price")->AddComponent<platform::TextLabel>();
  auto* title = engine.scene().CreateObject("Title")->AddComponent<platform::TextLabel>();
  Loc::Show(*price, Loc::Tr(Loc::TextId::FreeSpin));
  Loc::Show(*title, Loc::Tr(Loc::TextId::BonusWheel));
  EXPECT_EQ(price->text, "Free");
  // Plain SetText carries no text ids, which cuts the label's tie to "Free". Otherwise the
  // language change would overwrite the price.
  price->SetText("15");
  LocalizationManager::LoadLanguage(SystemLanguage::German);
  // No frame has run since German was loaded, so labels are updated within LoadLanguage.
  EXPECT_EQ(price->text, "15");
  EXPECT_EQ(title->text, "Glücksrad");
  LocalizationManager::_dic.clear();
}

// The check itself: a word written in code, a text left in the language no longer loaded,
// and the sound kinds of text.
TEST(DrawnTextCheck, CatchesAWordWrittenInCodeAndATextLeftInTheOldLanguage) {
  platform::Engine engine;
  platform::GameObject* go = engine.scene().CreateObject("Label");
  auto* l = go->AddComponent<platform::TextLabel>();
  LocalizationManager::LoadLanguage(SystemLanguage::English);
  // Made while English is loaded and kept, so the same text can be shown again later and cut short
  // with its ids unchanged.
  const Loc::LocalText english = Loc::Tr(Loc::TextId::GemsOwned, 12);

  // One way to fill the label, and whether the check should accept the result.
  struct Case {
    std::function<void()> set;
    bool sound;
    const char* what;
  };
  // Digits and signs pass without an id, while a single letter beside them does not. "DE" passes
  // only because SetGivenText marks it as given. An id is no free pass either: the text has to
  // match it, and the id has to exist.
  const Case cases[] = {
      {[&] { l->SetText("Gems: 12"); }, false, "a word in code"},
      {[&] { l->SetText("x 12"); }, false, "a letter beside a number"},
      {[&] { l->SetText("12 +"); }, true, "a count"},
      {[&] { l->SetText("04:59"); }, true, "a timer"},
      {[&] { l->SetGivenText("DE"); }, true, "a language's own code"},
      {[&] { Loc::Show(*l, english); }, true, "the language loaded"},
      {[&] { Loc::Show(*l, Loc::LocalText{"You have 12", english.ids}); }, false, "a text cut short"},
      {[&] { l->SetText("12", {9999}); }, false, "an id no file has"},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(drawn_texts::Fault(*l).empty(), c.sound) << c.what << ": " << drawn_texts::Fault(*l);
  }
  // The last case left "12" with an unknown id on the label. A sound text is put back so that the
  // fault expected below comes from the language change alone.
  Loc::Show(*l, english);
  LocalizationManager::LoadLanguage(SystemLanguage::German);
  EXPECT_NE(drawn_texts::Fault(*l), "") << "\"" << l->text << "\" is English while German is loaded";
  LocalizationManager::_dic.clear();
}

}  // namespace
