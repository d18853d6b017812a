// The screens around a level, played headless: an inline level started from its level
// start, buttons pressed by name (as a player's tap does through MenuButton) or by real
// pointer input through the interface's hit areas.
#include "turn/TurnFixture.h"

#include "economy/BonusWheel.h"
#include "economy/DailyReward.h"
#include "economy/InitScript.h"
#include "economy/ServerTime.h"
#include "economy/Store.h"
#include "level/LoadingManager.h"
#include "menus/Navigation.h"
#include "menus/Screens.h"
#include "turn/SwapPicker.h"
#include "menus/Ui.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "localisation/LocalizationManager.h"
#include "prefs/FaultyDisk.h"
#include "prefs/PrefsTestSupport.h"

namespace menus_test {
namespace {

using namespace turn_test;  // NOLINT: the level world
using Quillet::Scripts::Core::InitScript;
using Quillet::Scripts::Menus::ScreenSet;
namespace Ui = Quillet::Scripts::Menus::Ui;

// No line stands ready; swapping (2,3) down makes 0 0 0 on row 3 and nothing else.
const std::vector<std::string> kBoard = {".0 .1 .2 .3 .4", ".1 .2 .3 .4 .0", ".2 .3 .4 .0 .1", ".0 .0 .1 .2 .3",
                                         ".3 .4 .0 .1 .2"};

std::string LabelText(platform::GameObject* parent, std::string_view name) {
  auto* l = Ui::ChildComponent<platform::TextLabel>(parent, name);
  return l ? l->text : "<none>";
}

int ActiveItems(TurnWorld& w) {
  int n = 0;
  for (Item* it : w.engine.scene().FindObjectsOfType<Item>()) n += it->gameObject().activeInHierarchy();
  return n;
}

// A level world with the screens built and the level's start open.
struct ScreensWorld : TurnWorld {
  MenuReference* menus = nullptr;
  ScreenSet* screens = nullptr;
  std::shared_ptr<platform::ScriptedInput> input = std::make_shared<platform::ScriptedInput>();

  // The daily reward counts as claimed today unless `dailyDue`, so that it is not offered
  // over the map in the middle of a test.
  explicit ScreensWorld(bool withEconomy = true, bool dailyDue = false) {
    Field(kBoard);
    stored->limit = 20;
    platform::PlayerPrefs::SetInt("Gems", 20);
    platform::PlayerPrefs::SetInt("Lifes", 5);
    if (!dailyDue)
      platform::PlayerPrefs::SetString("DateReward",
                                       Quillet::Scripts::System::ServerTime::LocalNow().ToString());
    if (withEconomy) engine.scene().CreateObject("InitScript")->AddComponent<InitScript>();
    screens = &Quillet::Scripts::Menus::BuildScreens(engine.scene());
    menus = &MenuReference::Get();
    platform::Input::Instance().AddSource(input);
    auto rec = stored;
    LevelManager::LevelSource = [rec](int) { return rec; };
    engine.RunFrames(2);
  }
  ~ScreensWorld() { Quillet::Scripts::Shop::SetStore(nullptr); }

  bool OpenAndPlay(int level = 3) {
    if (!ScreenSet::OpenLevelStart(level)) return false;
    engine.RunFrames(1);
    if (!MenuReference::Press(menus->MenuPlay.get(), "Play")) return false;
    return RunUntilState(GameState::Playing);
  }

  // A real tap (down, then up a frame later) on a scene object's centre.
  void Tap(platform::GameObject* go) {
    input->Tap(Ui::ScreenPointOf(*go));
    engine.RunFrames(3);
  }

  platform::GameObject* hud() const { return Ui::Child(screens->hud.get(), "Content"); }

  // Plays into the pre-failed menu: one move left, then a move that does not win.
  bool ToPreFailed() {
    if (!OpenAndPlay()) return false;
    lm->levelData->limit = 1;
    Move(2, 3, Dir::Down);
    return engine.RunUntil([&] { return MenuReference::IsShown(menus->PreFailedMenu); }, 20.f);
  }
};

TEST(LevelStart, ShowsTheLevelAndItsGoalAndPlayStartsIt) {
  ScreensWorld w;
  ASSERT_TRUE(ScreenSet::OpenLevelStart(3));
  w.engine.RunFrames(1);
  platform::GameObject* m = w.menus->MenuPlay.get();
  ASSERT_TRUE(MenuReference::IsShown(w.menus->MenuPlay));
  EXPECT_EQ(LabelText(m, "Title"), "Level 3");
  EXPECT_EQ(LabelText(m, "Limit"), "20 moves");
  EXPECT_EQ(Ui::Child(m, "Goals")->transform().children().size(), 1u) << "one goal icon";
  EXPECT_EQ(platform::PlayerPrefs::GetInt("OpenLevel"), 3);

  // The play button pressed by a real tap through its hit area.
  w.Tap(Ui::Child(m, "Play"));
  EXPECT_FALSE(MenuReference::IsShown(w.menus->MenuPlay));
  ASSERT_TRUE(w.RunUntilState(GameState::Playing));
  EXPECT_EQ(w.lm->currentLevel, 3);
}

TEST(LevelStart, WithoutALifeTheLifeShopOpensInstead) {
  ScreensWorld w;
  LevelManager::Economy.losingLifeEveryGame = true;
  InitScript::Instance->SpendLife(InitScript::GetLife());  // none left
  ASSERT_TRUE(ScreenSet::OpenLevelStart(3));
  w.engine.RunFrames(1);
  EXPECT_TRUE(MenuReference::Press(w.menus->MenuPlay.get(), "Play"));
  w.engine.RunFrames(2);
  EXPECT_TRUE(MenuReference::IsShown(w.menus->LifeShop));
  EXPECT_EQ(w.lm->gameStatus(), GameState::Map);
}

TEST(LevelStart, ABoosterSwitchedOnTurnsItemsIntoBonusesAtTheStart) {
  ScreensWorld w;
  using Quillet::Scripts::BoostType;
  InitScript::Instance->BuyBoost(BoostType::Packages, 0, 1);
  platform::PlayerPrefs::SetInt("Marmalade", 0);
  ASSERT_TRUE(ScreenSet::OpenLevelStart(3));
  w.engine.RunFrames(1);
  platform::GameObject* m = w.menus->MenuPlay.get();
  EXPECT_EQ(LabelText(Ui::Child(m, "Pre_Packages"), "Have"), "1");

  // None owned: the booster shop, and the switch stays off.
  EXPECT_TRUE(MenuReference::Press(m, "Pre_Marmalade"));
  EXPECT_FALSE(Ui::ChildComponent<Ui::Toggle>(m, "Pre_Marmalade")->isOn);
  EXPECT_TRUE(MenuReference::IsShown(w.screens->boostShop));
  MenuReference::ShowMenu(w.screens->boostShop.get(), false);

  EXPECT_TRUE(MenuReference::Press(m, "Pre_Packages"));
  EXPECT_TRUE(MenuReference::Press(m, "Play"));
  ASSERT_TRUE(w.RunUntilState(GameState::Playing));
  int packages = 0;
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 5; ++col)
      if (Item* it = w.At(col, row)) packages += it->currentType == Quillet::Scripts::ItemsTypes::PACKAGE;
  EXPECT_EQ(packages, 2);
  EXPECT_EQ(InitScript::GetBoost(BoostType::Packages), 0);

  // The next level start begins with every switch off.
  MenuReference::ShowMenu(w.menus->Pause.get(), true);
  MenuReference::Press(w.menus->Pause.get(), "Map");
  MenuReference::Press(w.screens->confirm.get(), "Yes");
  ASSERT_TRUE(ScreenSet::OpenLevelStart(3));
  w.engine.RunFrames(1);
  EXPECT_FALSE(Ui::ChildComponent<Ui::Toggle>(m, "Pre_Packages")->isOn);
}

TEST(InGamePanel, CountersFollowTheLevel) {
  ScreensWorld w;
  ASSERT_TRUE(w.OpenAndPlay());
  w.engine.RunFrames(1);
  platform::GameObject* hud = w.hud();
  ASSERT_TRUE(hud && hud->activeInHierarchy());
  EXPECT_EQ(LabelText(hud, "LimitWord"), "Moves");
  EXPECT_EQ(LabelText(hud, "Limit"), "20");
  EXPECT_EQ(LabelText(hud, "Score"), "0");
  EXPECT_EQ(Ui::Child(hud, "Goals")->transform().children().size(), 1u);

  ASSERT_TRUE(w.Move(2, 3, Dir::Down));
  w.engine.RunFrames(1);
  EXPECT_EQ(LabelText(hud, "Limit"), "19");
  EXPECT_EQ(LabelText(hud, "Score"), std::to_string(LevelManager::Score));
  EXPECT_GT(LevelManager::Score, 0);
  // The first star lights up once the score passes its threshold (30 here).
  auto* star1 = Ui::ChildComponent<platform::SpriteRenderer>(hud, "BarStar1");
  auto* star3 = Ui::ChildComponent<platform::SpriteRenderer>(hud, "BarStar3");
  EXPECT_NE(star1->color, star3->color);

  // A time level shows minutes and seconds.
  w.lm->levelData->limitType = Quillet::Scripts::LIMIT::TIME;
  w.lm->levelData->limit = 75;
  w.engine.RunFrames(1);
  EXPECT_EQ(LabelText(hud, "LimitWord"), "Time");
  EXPECT_EQ(LabelText(hud, "Limit"), "1:15");

  // Back on the map the panel goes.
  w.lm->gameStatus(GameState::Map);
  w.engine.RunFrames(1);
  EXPECT_FALSE(hud->activeSelf());
}

TEST(InGamePanel, BoostersAreArmedFromThePanelOrBoughtWhenNoneIsLeft) {
  ScreensWorld w;
  using Quillet::Scripts::BoostType;
  InitScript::Instance->BuyBoost(BoostType::ExtraMoves, 0, 1);
  InitScript::Instance->BuyBoost(BoostType::Bomb, 0, 1);
  InitScript::Instance->BuyBoost(BoostType::ExplodeArea, 0, 1);
  const int moves = InitScript::GetBoost(BoostType::ExtraMoves);
  ASSERT_TRUE(w.OpenAndPlay());
  w.engine.RunFrames(1);
  platform::GameObject* hud = w.hud();
  // A moves level shows the extra moves, not the extra time.
  EXPECT_TRUE(Ui::Child(hud, "Boost_ExtraMoves")->activeSelf());
  EXPECT_FALSE(Ui::Child(hud, "Boost_ExtraTime")->activeSelf());

  // Extra moves act at once and are spent.
  w.Tap(Ui::Child(hud, "Boost_ExtraMoves"));
  EXPECT_EQ(w.lm->limit(), 25);
  EXPECT_EQ(InitScript::GetBoost(BoostType::ExtraMoves), moves - 1);
  EXPECT_EQ(LabelText(Ui::Child(hud, "Boost_Bomb"), "Have"), std::to_string(InitScript::GetBoost(BoostType::Bomb)));

  // The bomb waits armed for an item; the others are locked meanwhile.
  EXPECT_TRUE(MenuReference::Press(hud, "Boost_Bomb"));
  EXPECT_EQ(w.lm->ActivatedBoost(), BoostType::Bomb);
  EXPECT_TRUE(MenuReference::Press(hud, "Boost_ExplodeArea"));
  EXPECT_EQ(w.lm->ActivatedBoost(), BoostType::Bomb);
  EXPECT_FALSE(MenuReference::IsShown(w.screens->boostShop));
  // Used on an item, it is spent and the panel takes boosters again.
  const int bombs = InitScript::GetBoost(BoostType::Bomb);
  w.lm->PressAt(platform::Vector2(w.At(2, 2)->transform().position()));
  EXPECT_EQ(w.lm->ActivatedBoost(), BoostType::None);
  EXPECT_EQ(InitScript::GetBoost(BoostType::Bomb), bombs - 1);
  ASSERT_TRUE(w.engine.RunUntil([&] { return !w.lm->DragBlocked(); }, 10.f));

  // None left of a kind: the booster shop opens.
  platform::PlayerPrefs::SetInt("FreeMove", 0);
  EXPECT_TRUE(MenuReference::Press(hud, "Boost_FreeMove"));
  EXPECT_TRUE(MenuReference::IsShown(w.screens->boostShop));
}

TEST(Pause, ThePauseButtonStopsPlayAndResumeGoesOn) {
  ScreensWorld w;
  ASSERT_TRUE(w.OpenAndPlay());
  w.engine.RunFrames(1);
  w.Tap(Ui::Child(w.hud(), "PauseButton"));
  ASSERT_TRUE(MenuReference::IsShown(w.menus->Pause));
  EXPECT_EQ(w.lm->gameStatus(), GameState::Pause);
  EXPECT_EQ(w.engine.time().timeScale, 0.f);

  EXPECT_TRUE(MenuReference::Press(w.menus->Pause.get(), "Resume"));
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Pause));
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
  EXPECT_EQ(w.engine.time().timeScale, 1.f);
}

TEST(Pause, TheBackKeyPausesAndResumes) {
  ScreensWorld w;
  ASSERT_TRUE(w.OpenAndPlay());
  w.input->KeyTap("Escape");
  w.engine.RunFrames(3);
  ASSERT_TRUE(MenuReference::IsShown(w.menus->Pause));
  w.input->KeyTap("Escape");
  w.engine.RunFrames(3);
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Pause));
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
}

TEST(Pause, RestartPlaysTheLevelAgainForALife) {
  ScreensWorld w;
  InitScript::Instance->losingLifeEveryGame = true;
  const int lives = InitScript::GetLife();
  ASSERT_TRUE(w.OpenAndPlay());
  ASSERT_TRUE(w.Move(2, 3, Dir::Down));
  ASSERT_EQ(w.lm->limit(), 19);
  MenuReference::ShowMenu(w.menus->Pause.get(), true);
  EXPECT_TRUE(MenuReference::Press(w.menus->Pause.get(), "Restart"));
  // Asked first, and told what it costs.
  ASSERT_TRUE(MenuReference::IsShown(w.screens->confirm));
  EXPECT_EQ(LabelText(w.screens->confirm.get(), "Question"), "Restart the level? You\nwill lose a life.");
  EXPECT_EQ(InitScript::GetLife(), lives);
  EXPECT_TRUE(MenuReference::Press(w.screens->confirm.get(), "Yes"));
  ASSERT_TRUE(w.RunUntilState(GameState::Playing));
  EXPECT_EQ(w.lm->limit(), 20);
  EXPECT_EQ(LevelManager::Score, 0);
  EXPECT_EQ(InitScript::GetLife(), lives - 1);
  EXPECT_EQ(ActiveItems(w), 25);
  EXPECT_EQ(w.engine.time().timeScale, 1.f);
}

TEST(Pause, ToMapLeavesTheLevel) {
  ScreensWorld w;
  ASSERT_TRUE(w.OpenAndPlay());
  MenuReference::ShowMenu(w.menus->Pause.get(), true);
  const int lives = InitScript::GetLife();
  // "No" keeps the level and the life.
  EXPECT_TRUE(MenuReference::Press(w.menus->Pause.get(), "Map"));
  ASSERT_TRUE(MenuReference::IsShown(w.screens->confirm));
  EXPECT_TRUE(MenuReference::Press(w.screens->confirm.get(), "No"));
  EXPECT_NE(w.lm->gameStatus(), GameState::Map);
  EXPECT_TRUE(MenuReference::IsShown(w.menus->Pause));
  EXPECT_EQ(InitScript::GetLife(), lives);
  EXPECT_TRUE(MenuReference::Press(w.menus->Pause.get(), "Map"));
  EXPECT_TRUE(MenuReference::Press(w.screens->confirm.get(), "Yes"));
  EXPECT_EQ(w.lm->gameStatus(), GameState::Map);
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Pause));
  EXPECT_TRUE(w.lm->fieldBoards.empty());
}

TEST(Pause, SoundAndMusicSwitchesAreStoredAndApplied) {
  ScreensWorld w;
  ASSERT_TRUE(w.OpenAndPlay());
  auto& audio = w.engine.Get<platform::Audio>();
  for (const char* key : {"Sound", "Music"}) {
    SCOPED_TRACE(key);
    MenuReference::ShowMenu(w.menus->Pause.get(), true);
    auto* toggle = Ui::ChildComponent<Ui::Toggle>(w.menus->Pause.get(), key);
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(MenuReference::Press(w.menus->Pause.get(), key));
    EXPECT_EQ(platform::PlayerPrefs::GetInt(key, 1), 0);
    EXPECT_TRUE(audio.IsMuted(key));
    EXPECT_FALSE(toggle->isOn);
    // Shown again, the switch reads the stored value; a second press turns it back on.
    MenuReference::Press(w.menus->Pause.get(), "Resume");
    MenuReference::ShowMenu(w.menus->Pause.get(), true);
    EXPECT_FALSE(toggle->isOn);
    EXPECT_TRUE(MenuReference::Press(w.menus->Pause.get(), key));
    EXPECT_EQ(platform::PlayerPrefs::GetInt(key, 0), 1);
    EXPECT_FALSE(audio.IsMuted(key));
    MenuReference::Press(w.menus->Pause.get(), "Resume");
  }
}

TEST(PreFailed, ContinueSpendsGemsWhenThereAreEnough) {
  struct Case {
    int gems;
    bool continues;
  };
  for (const Case c : {Case{20, true}, Case{12, true}, Case{11, false}}) {
    SCOPED_TRACE(testing::Message() << "gems " << c.gems);
    ScreensWorld w;
    InitScript::Instance->SetGems(c.gems);
    ASSERT_EQ(w.lm->FailedCost, 12);
    ASSERT_TRUE(w.ToPreFailed());
    EXPECT_EQ(LabelText(w.menus->PreFailedMenu.get(), "Price"), "12");
    EXPECT_TRUE(MenuReference::Press(w.menus->PreFailedMenu.get(), "Continue"));
    w.engine.RunFrames(1);
    if (c.continues) {
      EXPECT_EQ(ScreenSet::Gems(), c.gems - 12);
      EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
      EXPECT_EQ(w.lm->limit(), 5);
      EXPECT_FALSE(MenuReference::IsShown(w.menus->PreFailedMenu));
    } else {
      EXPECT_EQ(ScreenSet::Gems(), c.gems);
      EXPECT_EQ(w.lm->gameStatus(), GameState::PreFailed);
      EXPECT_TRUE(MenuReference::IsShown(w.menus->PreFailedMenu));
      EXPECT_TRUE(MenuReference::IsShown(w.menus->GemsShop));
    }
  }
}

TEST(PreFailed, GivingUpCountsAndTheFailedMenuRetriesOrLeaves) {
  ScreensWorld w;
  ASSERT_TRUE(w.ToPreFailed());
  EXPECT_TRUE(MenuReference::Press(w.menus->PreFailedMenu.get(), "Close"));
  EXPECT_EQ(w.lm->gameStatus(), GameState::GameOver);
  EXPECT_EQ(platform::PlayerPrefs::GetInt("FailedTimes3"), 1);
  w.engine.RunFrames(1);
  ASSERT_TRUE(MenuReference::IsShown(w.menus->MenuFailed));
  // Why the level was lost, the goal left undone, and that a life went.
  EXPECT_EQ(LabelText(w.menus->MenuFailed.get(), "Reason"),
            "Out of moves\n" + w.lm->levelData->target.FailedDescription + "\nYou lost a life.");

  EXPECT_TRUE(MenuReference::Press(w.menus->MenuFailed.get(), "Retry"));
  ASSERT_TRUE(w.RunUntilState(GameState::Playing));
  EXPECT_EQ(w.lm->limit(), 20);
  EXPECT_EQ(ActiveItems(w), 25) << "nothing of the first try is left";

  // A second give-up adds one; the failed menu's map button leaves the level.
  ASSERT_TRUE(w.engine.RunUntil([&] { return !w.lm->DragBlocked(); }, 5.f));
  w.lm->levelData->limit = 1;
  EXPECT_TRUE(w.Move(2, 3, Dir::Down)) << "the field played again takes moves";
  ASSERT_TRUE(w.engine.RunUntil([&] { return MenuReference::IsShown(w.menus->PreFailedMenu); }, 20.f));
  MenuReference::Press(w.menus->PreFailedMenu.get(), "Close");
  EXPECT_EQ(platform::PlayerPrefs::GetInt("FailedTimes3"), 2);
  w.engine.RunFrames(1);
  EXPECT_TRUE(MenuReference::Press(w.menus->MenuFailed.get(), "Map"));
  EXPECT_EQ(w.lm->gameStatus(), GameState::Map);
}

TEST(Complete, ShowsTheStarsAndNextOpensTheNextLevelsStart) {
  ScreensWorld w;
  TurnTarget::remaining() = 3;
  ASSERT_TRUE(w.OpenAndPlay(3));
  ASSERT_TRUE(w.Move(2, 3, Dir::Down));
  ASSERT_TRUE(w.RunUntilState(GameState::Win, 60.f));
  w.engine.RunFrames(1);
  platform::GameObject* m = w.menus->MenuComplete.get();
  ASSERT_TRUE(MenuReference::IsShown(w.menus->MenuComplete));
  EXPECT_EQ(LabelText(m, "Score"), std::to_string(LevelManager::Score));
  for (int i = 1; i <= 3; ++i) {
    auto* s = Ui::ChildComponent<platform::SpriteRenderer>(m, "Star" + std::to_string(i));
    EXPECT_EQ(s->sprite, w.lm->stars >= i ? "star" : "star_empty") << "star " << i;
  }
  EXPECT_TRUE(MenuReference::Press(m, "Next"));
  w.engine.RunFrames(1);
  EXPECT_EQ(w.lm->gameStatus(), GameState::Map);
  EXPECT_FALSE(MenuReference::IsShown(w.menus->MenuComplete));
  EXPECT_TRUE(MenuReference::IsShown(w.menus->MenuPlay));
  EXPECT_EQ(LabelText(w.menus->MenuPlay.get(), "Title"), "Level 4");

  // After the last level only the way back to the map is offered.
  w.lm->currentLevel = Quillet::Scripts::Level::LoadingManager::GetLastLevelNum();
  MenuReference::ShowMenu(m, true);
  EXPECT_FALSE(Ui::Child(m, "Next")->activeSelf());
  EXPECT_TRUE(Ui::Child(m, "Map")->activeSelf());
}

TEST(Shops, AGemPackIsBoughtOnlyOnceConfirmed) {
  ScreensWorld w;
  InitScript::Instance->SetGems(10);
  ScreenSet::ShowShop(w.menus->GemsShop.get());
  for (const char* answer : {"No", "Yes"}) {
    EXPECT_TRUE(MenuReference::Press(w.menus->GemsShop.get(), "Pack2"));
    w.engine.RunFrames(1);
    ASSERT_TRUE(MenuReference::IsShown(w.screens->confirm));
    EXPECT_EQ(ScreenSet::Gems(), 10) << "nothing before the confirmation";
    EXPECT_TRUE(MenuReference::Press(w.screens->confirm.get(), answer));
    EXPECT_FALSE(MenuReference::IsShown(w.screens->confirm));
  }
  EXPECT_EQ(ScreenSet::Gems(), 460);
  EXPECT_EQ(InitScript::waitedPurchaseGems, 0);
}

TEST(Shops, BoostersAndLivesCostGemsOrOpenTheGemShop) {
  ScreensWorld w;
  InitScript::Instance->SetGems(20);
  const int bombs = InitScript::GetBoost(Quillet::Scripts::BoostType::Bomb);
  MenuReference::ShowMenu(w.screens->boostShop.get(), true);
  EXPECT_TRUE(MenuReference::Press(w.screens->boostShop.get(), "Boost_Bomb"));
  ASSERT_TRUE(MenuReference::IsShown(w.screens->confirm));
  EXPECT_TRUE(MenuReference::Press(w.screens->confirm.get(), "Yes"));
  EXPECT_EQ(InitScript::GetBoost(Quillet::Scripts::BoostType::Bomb), bombs + 1);
  EXPECT_EQ(ScreenSet::Gems(), 20 - Quillet::Scripts::Menus::BoostPrice(Quillet::Scripts::BoostType::Bomb));

  // Short of gems: the gem shop instead of a question.
  EXPECT_TRUE(MenuReference::Press(w.screens->boostShop.get(), "Boost_MulticolorCandy"));
  EXPECT_FALSE(MenuReference::IsShown(w.screens->confirm));
  EXPECT_TRUE(MenuReference::IsShown(w.menus->GemsShop));

  // Lives: a refill for 12 gems once confirmed.
  InitScript::Instance->SetGems(12);
  InitScript::Instance->SpendLife(3);
  ScreenSet::ShowShop(w.menus->LifeShop.get());
  EXPECT_TRUE(MenuReference::Press(w.menus->LifeShop.get(), "Refill"));
  EXPECT_TRUE(MenuReference::Press(w.screens->confirm.get(), "Yes"));
  EXPECT_EQ(InitScript::GetLife(), InitScript::Instance->CapOfLife);
  EXPECT_EQ(ScreenSet::Gems(), 0);
}

TEST(Shops, AWatchedVideoGivesALifeAndShowsTheReward) {
  ScreensWorld w;
  InitScript::Instance->SpendLife(2);
  const int lives = InitScript::GetLife();
  ScreenSet::ShowShop(w.menus->LifeShop.get());
  w.engine.RunFrames(1);
  EXPECT_TRUE(MenuReference::Press(w.menus->LifeShop.get(), "Video"));
  ASSERT_TRUE(w.engine.RunUntil([&] { return MenuReference::IsShown(w.menus->Reward); }, 10.f));
  EXPECT_EQ(InitScript::GetLife(), lives + 1);
  EXPECT_EQ(Ui::ChildComponent<platform::SpriteRenderer>(w.menus->Reward.get(), "Picture")->sprite, "life");
  EXPECT_NE(LabelText(w.menus->Reward.get(), "Text"), "");
  // The back key closes it.
  w.input->KeyTap("Escape");
  w.engine.RunFrames(3);
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Reward));
}

TEST(Pointer, APressOnTheInterfaceBelongsToItUntilItsRelease) {
  ScreensWorld w;
  ASSERT_TRUE(w.OpenAndPlay());
  w.engine.RunFrames(1);
  bool consumedOnDown = false, consumedOnUp = false;
  const platform::Vector2 pause = Ui::ScreenPointOf(*Ui::Child(w.hud(), "PauseButton"));
  w.input->Press(pause).Wait(2).Release();
  w.engine.RunFrames(1);
  consumedOnDown = Ui::PointerConsumed();
  w.engine.RunFrames(2);
  consumedOnUp = Ui::PointerConsumed();
  w.engine.RunFrames(1);
  EXPECT_TRUE(consumedOnDown);
  EXPECT_TRUE(consumedOnUp);
  EXPECT_FALSE(Ui::PointerConsumed()) << "over after the release";
  EXPECT_TRUE(MenuReference::IsShown(w.menus->Pause));

  // A press on an item with no interface over it is the level's.
  MenuReference::Press(w.menus->Pause.get(), "Resume");
  const platform::Vector2 item = Ui::ScreenPoint(w.At(2, 2)->transform().position());
  w.input->Press(item);
  w.engine.RunFrames(1);
  EXPECT_FALSE(Ui::PointerConsumed());
  w.input->Release();
  w.engine.RunFrames(1);
}

// The level controller leaves a press to the interface when it belongs to it: with the
// pause menu's backdrop over the field, a press on an item starts no drag.
// Needs the level controller to ask Ui::PointerConsumed() before it picks an item.
TEST(Pointer, APressOnTheInterfaceStartsNoDrag) {
  ScreensWorld w;
  ASSERT_TRUE(w.OpenAndPlay());
  // A modal backdrop over the field while play goes on (as a shop opened in play).
  ScreenSet::ShowShop(w.menus->GemsShop.get());
  w.engine.RunFrames(1);
  Item* it = w.At(2, 2);
  w.input->Press(Ui::ScreenPoint(it->transform().position()));
  w.engine.RunFrames(1);
  EXPECT_TRUE(Ui::PointerConsumed());
  EXPECT_FALSE(it->dragThis);
  w.input->Release();
  w.engine.RunFrames(1);
}

// ---- Daily reward and bonus wheel -----------------------------------------------------

using Quillet::Scripts::GUI::DailyReward;
using Quillet::Scripts::System::DateTime;
using Quillet::Scripts::System::ServerTime;
namespace Spin = Quillet::Scripts::GUI::BonusSpin;

DateTime At(const char* text) { return *DateTime::Parse(text); }

// A clock the test moves; the game's time service answers from it at once.
struct FakeClock {
  static DateTime& now() { static DateTime t; return t; }
  FakeClock(const char* start) {
    now() = At(start);
    ServerTime::SetWallClock([] { return now(); });
  }
  ~FakeClock() { ServerTime::SetWallClock({}); }
  void Advance(int hours) { now() = now().AddSeconds(int64_t(hours) * 3600); }
};

TEST(DailyReward, TheStreakRestartsAfterTheLastTileAndWhenTheWeekTurns) {
  EXPECT_EQ(DailyReward::Weekday(At("2026-12-23 10:00:00")), 3) << "a Wednesday";
  struct Case { int latest; const char* last; const char* now; int streak; };
  const Case cases[] = {
      {-1, "2026-12-21 09:00:00", "2026-12-22 09:00:00", -1},   // never claimed
      {2, "2026-12-21 09:00:00", "2026-12-22 09:00:00", 2},     // Monday, then Tuesday
      {6, "2026-12-21 09:00:00", "2026-12-22 09:00:00", -1},    // the seventh tile was claimed
      {3, "2026-12-25 09:00:00", "2026-12-26 09:00:00", -1},    // Friday (5), then Saturday: (6 + 1) mod 7 < 5
  };
  for (const Case& c : cases)
    EXPECT_EQ(DailyReward::Streak(c.latest, At(c.last), At(c.now)), c.streak) << c.last << " -> " << c.now;
  EXPECT_TRUE(DailyReward::OfferDue("", At("2026-12-23 10:00:00")));
  EXPECT_FALSE(DailyReward::OfferDue("2026-12-22 11:00:00", At("2026-12-23 10:00:00"))) << "23 hours";
  EXPECT_TRUE(DailyReward::OfferDue("2026-12-22 10:00:00", At("2026-12-23 10:00:00"))) << "a full day";
}

// A new player meets the game first: the daily reward waits on the map until the first
// level has been won, then comes after a second on the map.
TEST(DailyReward, WaitsUntilTheFirstLevelIsWon) {
  FakeClock clock("2026-12-21 09:00:00");
  ScreensWorld w(true, true);
  ASSERT_TRUE(w.engine.RunUntil([] { return ServerTime::THIS && ServerTime::THIS->dateReceived; }, 2.f));
  w.engine.RunSeconds(3.f);
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Daily)) << "no level won yet";
  // Level 1 played and left without a win: still nothing.
  ASSERT_TRUE(w.OpenAndPlay(1));
  w.lm->levelData->limit = 1;
  w.Move(0, 0, Dir::Right);  // no match: the move does not count
  w.lm->gameStatus(GameState::Map);
  w.engine.RunSeconds(2.f);
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Daily));
  // Level 1 won (its one move makes the three the target asks for).
  ASSERT_TRUE(w.OpenAndPlay(1));
  TurnTarget::remaining() = 3;
  w.Move(2, 3, Dir::Down);
  ASSERT_TRUE(w.RunUntilState(GameState::Win, 10.f));
  ASSERT_TRUE(MenuReference::Press(w.menus->MenuComplete.get(), "Map"));
  w.engine.RunSeconds(0.9f);
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Daily)) << "the map stands a second first";
  w.engine.RunSeconds(0.3f);
  EXPECT_TRUE(MenuReference::IsShown(w.menus->Daily));
}

TEST(DailyReward, IsOfferedOnTheMapAndPaysTheDayOrTenTimesIt) {
  FakeClock clock("2026-12-21 09:00:00");
  ScreensWorld w(true, true);
  platform::PlayerPrefs::SetInt("Level.001.StarsCount", 2);
  ASSERT_TRUE(w.engine.RunUntil([] { return ServerTime::THIS && ServerTime::THIS->dateReceived; }, 2.f));
  w.engine.RunSeconds(0.5f);
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Daily)) << "the map stands a second first";
  w.engine.RunSeconds(0.6f);
  platform::GameObject* daily = w.menus->Daily.get();
  ASSERT_TRUE(MenuReference::IsShown(w.menus->Daily)) << "never claimed: offered on the map";
  auto* d = daily->GetComponent<DailyReward>();
  EXPECT_EQ(d->currentDay, 0);
  EXPECT_FALSE(d->days[0]->check->activeSelf());
  EXPECT_EQ(LabelText(&d->days[0]->gameObject(), "DayText"), "Day 1");
  const int gems = InitScript::Gems;
  ASSERT_TRUE(MenuReference::Press(daily, "Ok"));
  EXPECT_EQ(InitScript::Gems, gems + d->days[0]->Gems());
  EXPECT_EQ(platform::PlayerPrefs::GetInt("LatestDay"), 0);
  EXPECT_EQ(platform::PlayerPrefs::GetString("DateReward"), "2026-12-21 09:00:00");
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Daily));
  EXPECT_TRUE(MenuReference::IsShown(w.menus->Reward));

  // The next day: the first tile is ticked, the second is today's; a video pays it ten times.
  clock.Advance(25);
  MenuReference::ShowMenu(w.menus->Reward.get(), false);
  MenuReference::ShowMenu(daily, true);
  EXPECT_TRUE(d->days[0]->check->activeSelf());
  EXPECT_EQ(d->currentDay, 1);
  const int before = InitScript::Gems;
  d->OkX10();
  EXPECT_EQ(InitScript::Gems, before + 10 * d->days[1]->Gems());
  EXPECT_EQ(platform::PlayerPrefs::GetInt("LatestDay"), 1);
}

// Slots placed by hand: the highest on screen wins, ties to the rightmost; gems are added,
// a booster slot adds that many boosters.
TEST(BonusWheel, TheTopSlotWinsAndIsPaid) {
  FakeClock clock("2026-12-21 09:00:00");
  ScreensWorld w;
  auto slot = [&](platform::Vector3 at, BoostType type, int count) {
    platform::GameObject* go = w.engine.scene().CreateObject("slot");
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<Spin::RewardWheel>();
    r->type = type;
    r->count = count;
    return r;
  };
  auto* spins = w.engine.scene().CreateObject("wheel")->AddComponent<Spin::BonusSpins>();
  Spin::RewardWheel* left = slot({-1, 2, 0}, BoostType::None, 50);
  Spin::RewardWheel* right = slot({1, 2, 0}, BoostType::Bomb, 2);
  spins->boosts = {platform::Ref<Spin::RewardWheel>(slot({0, -2, 0}, BoostType::None, 99)), platform::Ref<Spin::RewardWheel>(left),
                   platform::Ref<Spin::RewardWheel>(right)};
  const int bombs = InitScript::GetBoost(BoostType::Bomb);
  EXPECT_EQ(spins->CheckSpin(), right) << "two at the top: the one further right";
  EXPECT_EQ(InitScript::GetBoost(BoostType::Bomb), bombs + 2);
  right->transform().SetPosition({1, -3, 0});
  const int gems = InitScript::Gems;
  EXPECT_EQ(spins->CheckSpin(), left);
  EXPECT_EQ(InitScript::Gems, gems + 50);
}

TEST(BonusWheel, FirstSpinFreeThenPricedThenTheButtonWaitsADayAfterTheLast) {
  FakeClock clock("2026-12-21 09:00:00");
  ScreensWorld w;
  ASSERT_TRUE(w.engine.RunUntil([] { return ServerTime::THIS && ServerTime::THIS->dateReceived; }, 2.f));
  InitScript::Instance->SetGems(100);
  platform::GameObject* window = w.screens->wheel.get();
  auto* spins = window->GetComponent<Spin::BonusSpins>();
  platform::GameObject* button = w.engine.scene().Find("WheelButton", true);
  ASSERT_TRUE(spins && button);
  auto* sounds = w.engine.scene().CreateObject("Sounds")->AddComponent<platform::SoundBase>();
  sounds->AddClip({"click", 0.01f, ""});
  const std::vector<int> prices = spins->spinPrice;
  ASSERT_EQ(prices.size(), 3u);
  for (size_t i = 0; i < prices.size(); ++i) {
    SCOPED_TRACE("spin " + std::to_string(i + 1));
    MenuReference::ShowMenu(window, true);
    EXPECT_EQ(spins->priceButton->text, i == 0 ? std::string("Free") : std::to_string(prices[i]));
    const int gems = InitScript::Gems;
    ASSERT_TRUE(MenuReference::Press(window, "Spin"));
    EXPECT_EQ(InitScript::Gems, gems - (i == 0 ? 0 : prices[i])) << "paid before it turns";
    EXPECT_TRUE(spins->spin);
    auto* audio = dynamic_cast<platform::SilentAudio*>(&platform::Audio::Instance().backend());
    const size_t clicks = audio ? audio->CountPlays("click") : 0;
    ASSERT_TRUE(w.engine.RunUntil([&] { return !MenuReference::IsShown(window); }, 10.f)) << "paid out and closed";
    ASSERT_TRUE(audio);
    EXPECT_GT(audio->CountPlays("click"), clicks + 20) << "the pointer clicks on the passing pegs";
    MenuReference::ShowMenu(w.menus->Reward.get(), false);
    EXPECT_EQ(platform::PlayerPrefs::GetInt("Spinned"), int(i) + 1);
  }
  EXPECT_FALSE(Ui::Child(button, "Wheel")->activeSelf()) << "the day's spins are used up";
  clock.Advance(23);
  button->GetComponent<Spin::BonusSpinButton>()->CheckSpin();
  EXPECT_FALSE(Ui::Child(button, "Wheel")->activeSelf());
  clock.Advance(1);
  button->GetComponent<Spin::BonusSpinButton>()->CheckSpin();
  EXPECT_TRUE(Ui::Child(button, "Wheel")->activeSelf()) << "24 hours after the last spin";
  EXPECT_EQ(platform::PlayerPrefs::GetInt("Spinned"), 0);
}


// ---- Keys and the back key ------------------------------------------------------------

using Quillet::Scripts::Menus::KeyNavigation;

std::string Focused() {
  Ui::Button* b = KeyNavigation::Instance().focused();
  return b ? b->gameObject().name : "<none>";
}

// The back key closes the top-most pop-up first, however it was opened; only with none
// left does play pause.
TEST(BackKey, ClosesTheTopPopupFirstThenPauses) {
  struct Case {
    const char* what;
    std::function<void(ScreensWorld&)> open;
    std::function<platform::GameObject*(ScreensWorld&)> top, under;
  };
  const Case cases[] = {
      {"a shop opened from the booster bar in play",
       [](ScreensWorld& w) { ScreenSet::ShowShop(w.screens->boostShop.get()); },
       [](ScreensWorld& w) { return w.screens->boostShop.get(); }, [](ScreensWorld&) { return nullptr; }},
      {"the gem shop in play", [](ScreensWorld& w) { ScreenSet::ShowShop(w.menus->GemsShop.get()); },
       [](ScreensWorld& w) { return w.menus->GemsShop.get(); }, [](ScreensWorld&) { return nullptr; }},
      {"the question over the pause",
       [](ScreensWorld& w) {
         MenuReference::ShowMenu(w.menus->Pause.get(), true);
         MenuReference::Press(w.menus->Pause.get(), "Map");
       },
       [](ScreensWorld& w) { return w.screens->confirm.get(); }, [](ScreensWorld& w) { return w.menus->Pause.get(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreensWorld w;
    ASSERT_TRUE(w.OpenAndPlay());
    c.open(w);
    w.engine.RunFrames(1);
    ASSERT_EQ(KeyNavigation::TopPopup(), c.top(w));
    w.input->KeyTap("Escape");
    w.engine.RunFrames(3);
    EXPECT_FALSE(c.top(w)->activeInHierarchy());
    if (platform::GameObject* under = c.under(w)) {
      EXPECT_TRUE(under->activeInHierarchy()) << "the pop-up under it stays";
    } else {
      EXPECT_FALSE(MenuReference::IsShown(w.menus->Pause)) << "no pause opened under the shop";
      EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
    }
  }
}

// B on a controller is the back key; with an item selected it lets the item go before it
// pauses.
TEST(BackKey, DropsTheSelectionBeforePausing) {
  ScreensWorld w;
  ASSERT_TRUE(w.OpenAndPlay());
  w.Tap(&w.At(2, 3)->gameObject());
  ASSERT_TRUE(w.lm->picker().HasSelection());
  w.input->KeyTap("PadB");
  w.engine.RunFrames(3);
  EXPECT_FALSE(w.lm->picker().HasSelection());
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Pause));
  w.input->KeyTap("PadB");
  w.engine.RunFrames(3);
  EXPECT_TRUE(MenuReference::IsShown(w.menus->Pause));
}

// A screen without a way back keeps the key: giving up costs a life, so the pre-failed
// menu stays, and no pause opens under it.
TEST(BackKey, LeavesThePreFailedMenuBe) {
  ScreensWorld w;
  ASSERT_TRUE(w.ToPreFailed());
  w.input->KeyTap("Escape");
  w.engine.RunFrames(3);
  EXPECT_TRUE(MenuReference::IsShown(w.menus->PreFailedMenu));
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Pause));
}

// Over a pop-up the keys walk its buttons and Enter presses one; the field sees none.
TEST(MenuKeys, TheFocusWalksThePopupsButtonsAndEnterPressesOne) {
  ScreensWorld w;
  ASSERT_TRUE(w.OpenAndPlay());
  MenuReference::ShowMenu(w.menus->Pause.get(), true);
  w.engine.RunFrames(1);
  EXPECT_EQ(Focused(), "Resume") << "the pause's main button";
  EXPECT_FALSE(KeyNavigation::Instance().markShown()) << "no mark before a key";
  w.input->KeyTap("Down");
  w.engine.RunFrames(2);
  EXPECT_TRUE(KeyNavigation::Instance().markShown());
  EXPECT_EQ(Focused(), "Resume") << "the first key only shows the mark";
  const std::pair<const char*, const char*> steps[] = {
      {"Down", "Restart"}, {"Down", "Map"}, {"Down", "Sound"}, {"Right", "Music"}, {"Up", "Map"},
      {"Tab", "Sound"},    {"PadLeftShoulder", "Map"}};
  for (const auto& [key, expect] : steps) {
    w.input->KeyTap(key);
    w.engine.RunFrames(2);
    EXPECT_EQ(Focused(), expect) << "after " << key;
  }
  EXPECT_EQ(w.lm->picker().cursor(), Quillet::Scripts::Core::SwapPicker::kNone) << "the field saw no key";
  for (const char* key : {"Up", "Up"}) w.input->KeyTap(key).Wait(1);
  w.engine.RunFrames(8);
  ASSERT_EQ(Focused(), "Resume");
  w.input->KeyTap("Return");
  w.engine.RunFrames(3);
  EXPECT_FALSE(MenuReference::IsShown(w.menus->Pause));
  EXPECT_EQ(w.lm->gameStatus(), GameState::Playing);
  EXPECT_EQ(w.lm->picker().cursor(), Quillet::Scripts::Core::SwapPicker::kNone) << "Enter was the pause's";

  // With no pop-up, Tab reaches the bar: the pause button first; Enter presses it.
  w.input->KeyTap("Tab");
  w.engine.RunFrames(2);
  EXPECT_EQ(Focused(), "PauseButton");
  w.input->KeyTap("PadA");
  w.engine.RunFrames(3);
  EXPECT_TRUE(MenuReference::IsShown(w.menus->Pause));
}

// Keys alone: the level start's Play, then the field's cursor and a swap.
TEST(MenuKeys, ALevelIsStartedAndPlayedByKeys) {
  ScreensWorld w;
  ASSERT_TRUE(ScreenSet::OpenLevelStart(3));
  w.engine.RunFrames(1);
  EXPECT_EQ(Focused(), "Play");
  for (const char* key : {"Return", "Return"}) w.input->KeyTap(key).Wait(2);
  ASSERT_TRUE(w.RunUntilState(GameState::Playing));
  for (const char* key : {"Down", "Down", "Space", "Down"}) w.input->KeyTap(key).Wait(2);
  w.engine.RunFrames(12);
  w.engine.RunUntil([&] { return !w.lm->DragBlocked(); }, 20.f);
  EXPECT_EQ(w.lm->limit(), 19) << "the swap of (2,3) down was played";
  // A booster armed from the bar by keys; the keys are the field's again to aim it.
  Quillet::Scripts::Core::InitScript::Instance->BuyBoost(Quillet::Scripts::BoostType::Bomb, 0, 1);
  for (const char* key : {"Tab", "Tab", "Tab", "Return"}) w.input->KeyTap(key).Wait(2);
  w.engine.RunFrames(20);
  ASSERT_EQ(w.lm->ActivatedBoost(), Quillet::Scripts::BoostType::Bomb);
  EXPECT_FALSE(KeyNavigation::Instance().keysTaken());
  // A controller's Start pauses.
  w.input->KeyTap("PadStart");
  w.engine.RunFrames(3);
  EXPECT_TRUE(MenuReference::IsShown(w.menus->Pause));
}

// A full disk in the middle of a session: purchases go on with the values in memory, the
// player is told once in the chosen language, and everything reaches the file when the
// disk has room again.
struct NoticeCase {
  const char* name;
  Quillet::Scripts::Localization::SystemLanguage language;
  const char* firstWords;
};
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }
class SaveNotice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(SaveNotice, AFullDiskIsToldOnceAndNothingIsLost) {
  using Quillet::Scripts::BoostType;
  using Quillet::Scripts::Localization::LocalizationManager;
  prefs_test::FaultyDisk disk;
  prefs_test::TempDir dir;
  platform::PlayerPrefs::Open(dir / "prefs.sqlite");
  {
    LocalizationManager::LoadLanguage(GetParam().language);
    ScreensWorld w;
    platform::GameObject* notice = w.engine.scene().Find("SaveNotice", true);
    ASSERT_NE(notice, nullptr);
    InitScript::Instance->SetGems(300);
    w.engine.RunFrames(3);
    EXPECT_FALSE(notice->activeSelf()) << "the store works: nothing to tell";

    disk.Full();
    MenuReference::ShowMenu(w.screens->boostShop.get(), true);
    ASSERT_TRUE(MenuReference::Press(w.screens->boostShop.get(), "Boost_Bomb"));
    ASSERT_TRUE(MenuReference::Press(w.screens->confirm.get(), "Yes"));
    const int gems = 300 - Quillet::Scripts::Menus::BoostPrice(BoostType::Bomb);
    EXPECT_EQ(ScreenSet::Gems(), gems);
    EXPECT_EQ(InitScript::GetBoost(BoostType::Bomb), 1);
    w.engine.RunFrames(2);
    ASSERT_TRUE(notice->activeSelf());
    const std::string text = LabelText(notice, "Word");
    EXPECT_EQ(text.rfind(GetParam().firstWords, 0), 0u) << text;
    EXPECT_NE(text.find('\n'), std::string::npos) << "wrapped to fit the ribbon: " << text;

    // It goes away by itself, and the next failed write tells nothing more.
    EXPECT_TRUE(w.engine.RunUntil([&] { return !notice->activeSelf(); }, 10.f));
    ASSERT_TRUE(MenuReference::Press(w.screens->boostShop.get(), "Boost_Bomb"));
    ASSERT_TRUE(MenuReference::Press(w.screens->confirm.get(), "Yes"));
    w.engine.RunFrames(10);
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_EQ(InitScript::GetBoost(BoostType::Bomb), 2);

    // Room again: the next storing point takes what waited.
    disk.Heal();
    InitScript::Instance->AddGems(1);
    EXPECT_FALSE(platform::PlayerPrefs::Store().cannotSave());
  }
  platform::PlayerPrefs::Open(dir / "prefs.sqlite");
  EXPECT_EQ(platform::PlayerPrefs::GetInt("Bomb"), 2);
  EXPECT_EQ(platform::PlayerPrefs::GetInt("Gems"),
            300 - 2 * Quillet::Scripts::Menus::BoostPrice(BoostType::Bomb) + 1);
  platform::PlayerPrefs::Close();
  LocalizationManager::_dic.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SaveNotice,
    ::testing::Values(NoticeCase{"English", Quillet::Scripts::Localization::SystemLanguage::English, "Your progress"},
                      NoticeCase{"German", Quillet::Scripts::Localization::SystemLanguage::German, "Dein Fortschritt"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace menus_test
