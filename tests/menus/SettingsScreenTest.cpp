// The settings screen headless: its cloud guard while a level is played, the language
// buttons with every label of the screen following at once, the sound switches, and the
// quit confirmation on the map's back key.
#include "turn/TurnFixture.h"

#include "economy/ServerTime.h"
#include "localisation/CrosssceneData.h"
#include "localisation/LocalizationManager.h"
#include "menus/Screens.h"
#include "menus/SettingsScreen.h"
#include "menus/Ui.h"
#include "online/CloudPrefsManager.h"
#include "platform/Input.h"
#include "platform/OnlineServices.h"

namespace menus_test {
namespace {

using namespace turn_test;  // NOLINT: the level world
using Quillet::Scripts::Localization::LocalizationManager;
using Quillet::Scripts::Localization::SystemLanguage;
using Quillet::Scripts::Menus::Exit;
using Quillet::Scripts::Menus::ScreenSet;
namespace Ui = Quillet::Scripts::Menus::Ui;

// No row or column holds three equal tokens side by side, so the field starts without a match. A
// move is still there: swapping the third tokens of the last two rows lines up three .0 in the
// fourth.
const std::vector<std::string> kBoard = {".0 .1 .2 .3 .4", ".1 .2 .3 .4 .0", ".2 .3 .4 .0 .1", ".0 .0 .1 .2 .3",
                                         ".3 .4 .0 .1 .2"};

std::string LabelOf(platform::GameObject* go) {
  auto* l = go ? go->GetComponentInChildren<platform::TextLabel>(true) : nullptr;
  return l ? l->text : "<none>";
}

// A level world with the screens built over it, scripted keys as input, and the quit call replaced
// by a counter, so that a test can press "Quit" and go on running.
struct SettingsWorld : TurnWorld {
  MenuReference* menus = nullptr;
  std::shared_ptr<platform::ScriptedInput> input = std::make_shared<platform::ScriptedInput>();
  int quits = 0;

  SettingsWorld() {
    Field(kBoard);
    platform::PlayerPrefs::SetInt("Lifes", 5);
    platform::PlayerPrefs::SetString("DateReward", Quillet::Scripts::System::ServerTime::LocalNow().ToString());
    // Loaded before the screens are built, so the labels start out in English, as the language
    // test expects.
    LocalizationManager::LoadLanguage(SystemLanguage::English);
    Quillet::Scripts::Menus::BuildScreens(engine.scene());
    menus = &MenuReference::Get();
    platform::Input::Instance().AddSource(input);
    auto rec = stored;
    // The lambda holds its own copy of rec and ignores the number it is given, so whichever level
    // is asked for, the same record comes back.
    LevelManager::LevelSource = [rec](int) { return rec; };
    Exit::QuitApplication = [this] { ++quits; };
    engine.RunFrames(2);
  }
  // The quit hook, the dictionary and the selected language are static and outlive the fixture.
  // The hook also captures this, so it must be cleared before the object is gone; a language left
  // selected could carry over into the next test.
  ~SettingsWorld() {
    Exit::QuitApplication = nullptr;
    LocalizationManager::_dic.clear();
    Quillet::Scripts::Localization::CrosssceneData::selectedLanguage.reset();
  }
  platform::GameObject* settings() { return menus->Settings.get(); }
  Ui::Button* button(std::string_view name) { return Ui::ChildComponent<Ui::Button>(settings(), name); }
  platform::GameObject* mask() { return Ui::Child(settings(), "MaskPlane"); }
};

TEST(Settings, DuringPlayTheCloudButtonsAreOffAndTheLevelPausesUnderTheMenu) {
  SettingsWorld w;
  // On the map: both buttons work, no overlay.
  MenuReference::OpneMenu(w.settings());
  EXPECT_TRUE(MenuReference::IsShown(w.menus->Settings));
  EXPECT_TRUE(w.button("Upload")->interactable);
  EXPECT_TRUE(w.button("Download")->interactable);
  EXPECT_FALSE(w.mask()->activeSelf());
  ASSERT_TRUE(MenuReference::Press(w.settings(), "Close"));
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Settings));

  ASSERT_TRUE(w.Start());
  MenuReference::OpneMenu(w.settings());
  EXPECT_FALSE(w.button("Upload")->interactable);
  EXPECT_FALSE(w.button("Download")->interactable);
  EXPECT_TRUE(w.mask()->activeSelf());
  // The level was running before the menu opened, so the pause comes from opening the settings.
  // The same menu on the map above had no level to pause.
  EXPECT_EQ(w.lm->gameStatus(), GameState::Pause);
  // A press of the switched-off upload does nothing.
  ASSERT_TRUE(MenuReference::Press(w.settings(), "Upload"));
  // Press returns true even for the switched-off button, so its result proves nothing here. What
  // counts is that neither the busy indicator nor the cloud dialog opened.
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Loading));
  EXPECT_FALSE(MenuReference::IsShown(w.menus->CloudPrefs));
  // Closing resumes play and takes the overlay away.
  ASSERT_TRUE(MenuReference::Press(w.settings(), "Close"));
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
  EXPECT_FALSE(w.mask()->activeSelf());
}

TEST(Settings, TheLanguageButtonsSwitchEveryLabelAtOnce) {
  SettingsWorld w;
  MenuReference::OpneMenu(w.settings());
  w.engine.RunFrames(1);
  ASSERT_NE(Ui::Child(Ui::Child(w.settings(), "Languages"), "Lang_DE"), nullptr);
  EXPECT_EQ(LabelOf(Ui::Child(w.settings(), "Title")), "Settings");
  EXPECT_EQ(LabelOf(Ui::Child(w.settings(), "Upload")), "Upload");
  ASSERT_TRUE(MenuReference::Press(Ui::Child(w.settings(), "Languages"), "Lang_DE"));
  // No frame runs between the press and these checks, so the labels have to change within the
  // press itself and not on a later update.
  EXPECT_EQ(LocalizationManager::CurrentLanguage(), SystemLanguage::German);
  EXPECT_EQ(LabelOf(Ui::Child(w.settings(), "Title")), "Einstellungen");
  EXPECT_EQ(LabelOf(Ui::Child(w.settings(), "Upload")), "Hochladen");
  EXPECT_EQ(LabelOf(Ui::Child(w.settings(), "SoundText")), "Ton");
  // A screen hidden during the change reads the new language when it shows.
  MenuReference::ShowMenu(w.menus->Loading.get(), true);
  EXPECT_EQ(LabelOf(Ui::Child(w.menus->Loading.get(), "Text")), "Wird geladen…");
  // And back.
  ASSERT_TRUE(MenuReference::Press(Ui::Child(w.settings(), "Languages"), "Lang_EN"));
  EXPECT_EQ(LabelOf(Ui::Child(w.settings(), "Title")), "Settings");
  // The loading screen is still shown from the step above, so this covers a visible screen other
  // than the settings following the change back.
  EXPECT_EQ(LabelOf(Ui::Child(w.menus->Loading.get(), "Text")), "Loading…");
}

TEST(Settings, TheSoundSwitchesAreStored) {
  SettingsWorld w;
  MenuReference::OpneMenu(w.settings());
  ASSERT_TRUE(MenuReference::Press(w.settings(), "Sound"));
  // The fallback is 1, so reading 0 proves that the press stored a value. Music still reading 1
  // shows that the two switches don't share a key.
  EXPECT_EQ(platform::PlayerPrefs::GetInt("Sound", 1), 0);
  EXPECT_EQ(platform::PlayerPrefs::GetInt("Music", 1), 1);
  ASSERT_TRUE(MenuReference::Press(w.settings(), "Music"));
  EXPECT_EQ(platform::PlayerPrefs::GetInt("Music", 1), 0);
}

TEST(Exit, TheBackKeyOnTheMapAsksAndQuitSignsOutThenQuits) {
  SettingsWorld w;
  auto games = std::make_shared<platform::LocalGameServices>(std::filesystem::path(), true);
  // Only the game services are set; the other three clients stay null. The set is process-wide,
  // which is why the test empties it at its end.
  platform::OnlineClients::Set({games, nullptr, nullptr, nullptr});
  Quillet::Scripts::Online::CloudPrefsManager cloud;
  cloud.InitGooglePlayService();
  cloud.SignIn();
  w.engine.RunFrames(2);
  // Checked first, because the signed-out state at the end would mean nothing if the sign-in had
  // never worked.
  ASSERT_TRUE(games->IsAuthenticated());
  ScreenSet* set = ScreenSet::THIS.get();

  // A pop-up open: the back key closes it and asks nothing.
  MenuReference::OpneMenu(w.settings());
  // KeyTap only scripts the key; the frames run after it play the press and let the screens react.
  w.input->KeyTap("Escape");
  w.engine.RunFrames(3);
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Settings));
  EXPECT_FALSE(MenuReference::IsShown(set->exitPanel));
  // The bare map: the question; the back key again cancels it.
  w.input->KeyTap("Escape");
  w.engine.RunFrames(3);
  ASSERT_TRUE(MenuReference::IsShown(set->exitPanel));
  w.input->KeyTap("Escape");
  w.engine.RunFrames(3);
  EXPECT_FALSE(MenuReference::IsShown(set->exitPanel));
  EXPECT_EQ(w.quits, 0);
  // Home asks too; "Quit" signs out and quits.
  w.input->KeyTap("Home");
  w.engine.RunFrames(3);
  ASSERT_TRUE(MenuReference::IsShown(set->exitPanel));
  ASSERT_TRUE(MenuReference::Press(set->exitPanel.get(), "Quit"));
  // Read straight after the press with no frame between: both the sign-out and the quit call
  // happen inside the button's click.
  EXPECT_EQ(w.quits, 1);
  EXPECT_FALSE(games->IsAuthenticated());
  platform::OnlineClients::Set({});
}

}  // namespace
}  // namespace menus_test
