// The economy as the level controller and the map reach it: a lost level spends a life
// through the controller's hooks, a go-on video continues it, a map tap opens the level start.
#include "economy/EconomyFixture.h"
#include "map/LevelsMap.h"
#include "turn/TurnFixture.h"

namespace economy_test {
namespace {

using turn_test::TurnWorld;

// No three equal numbers stand side by side in a row or column, so the field holds no ready-made
// line.
const std::vector<std::string> kField = {".0 .1 .2 .3 .4", ".1 .2 .3 .4 .0", ".2 .3 .4 .0 .1", ".0 .0 .1 .2 .3",
                                         ".3 .4 .0 .1 .2"};

// As a base class it is built before World's members and destroyed after them, so the class-wide
// values are reset on both sides of the level and the economy.
struct CleanStatics {
  CleanStatics() { glimmerdale::game::ResetClassWideValues(); }
  ~CleanStatics() { glimmerdale::game::ResetClassWideValues(); }
};

// The level world first (it clears the store and the controller's hooks), then the economy.
struct World : CleanStatics {
  TurnWorld w;
  // Members are built in the order they are declared, and this one needs w's engine, so it must
  // stay below w.
  InitScript* e = w.engine.scene().CreateObject("InitScript")->AddComponent<InitScript>();
};

struct FailedCase {
  const char* name;
  // What the player does while the pre-failed menu is up.
  std::function<void(InitScript&)> choice;
  GameState state;
  int lives;
  int limit;
  friend void PrintTo(const FailedCase& c, std::ostream* os) { *os << c.name; }
};

class FailedLevel : public ::testing::TestWithParam<FailedCase> {};

TEST_P(FailedLevel, GivingUpSpendsALifeGoingOnDoesNot) {
  const FailedCase& c = GetParam();
  World x;
  ASSERT_EQ(InitScript::lifes, 5);
  x.w.Field(kField);
  ASSERT_TRUE(x.w.Start());
  // Taking the limit to 0 and asking for the verdict directly loses the level without playing a
  // move.
  x.w.lm->levelData->limit = 0;
  x.w.lm->CheckWinLose();
  ASSERT_EQ(x.w.lm->gameStatus(), GameState::PreFailed);
  // The status changes at once, but the menu is looked for only after this much engine time.
  x.w.engine.RunSeconds(3.1f);
  ASSERT_TRUE(MenuReference::IsShown(MenuReference::Get().PreFailedMenu));

  c.choice(*x.e);
  EXPECT_EQ(x.w.lm->gameStatus(), c.state);
  EXPECT_EQ(InitScript::lifes, c.lives);
  // Memory and store must agree, whichever way the level ended.
  EXPECT_EQ(PlayerPrefs::GetInt("Lifes"), c.lives);
  EXPECT_EQ(x.w.lm->limit(), c.limit);
  EXPECT_FALSE(MenuReference::IsShown(MenuReference::Get().PreFailedMenu));
}

// Giving up and a failed video both cost a life, 5 - 1 = 4, and leave the limit at 0. A watched
// video keeps all 5 lives and raises the limit from 0 to 5, so play goes on.
INSTANTIATE_TEST_SUITE_P(
    Choices, FailedLevel,
    ::testing::Values(
        FailedCase{"GiveUp", [](InitScript&) { MenuReference::Press(MenuReference::Get().PreFailedMenu.get(), "Close"); },
                   GameState::GameOver, 4, 0},
        FailedCase{"GoOnVideoWatched",
                   [](InitScript& e) {
                     // ShowReward hands out whatever currentReward names, so it is set first.
                     e.currentReward = RewardsType::GetGoOn;
                     e.ShowReward();
                   },
                   GameState::Playing, 5, 5},
        FailedCase{"VideoFailed", [](InitScript& e) { e.RewardFailedDo(); }, GameState::GameOver, 4, 0}),
    [](const ::testing::TestParamInfo<FailedCase>& i) { return std::string(i.param.name); });

TEST(LevelHooks, BoostersUsedInTheLevelAreSpent) {
  World x;
  x.e->BuyBoost(BoostType::Stripes, 0, 2);
  x.w.Field(kField);
  // Chosen before the start, since the booster is spent by the time Start returns: 2 bought, 1
  // left.
  x.w.lm->BoostStriped = 1;
  ASSERT_TRUE(x.w.Start());
  EXPECT_EQ(InitScript::GetBoost(BoostType::Stripes), 1);
}

TEST(MapTap, OpensTheLevelStartUnlessAMenuIsUp) {
  World x;
  auto rec = x.w.stored;
  x.w.Field(kField);
  // Every level number gets this same record, so the test can tap level 3 or 4 without level
  // files.
  LevelManager::LevelSource = [rec](int) { return rec; };
  auto& menus = MenuReference::Get();
  ASSERT_EQ(x.w.lm->gameStatus(), GameState::Map);

  MenuReference::ShowMenu(menus.GemsShop.get(), true);
  Quillet::Scripts::Map::LevelsMap::LevelSelected.Raise(nullptr, {3});
  EXPECT_FALSE(MenuReference::IsShown(menus.MenuPlay)) << "a shop is up";
  MenuReference::ShowMenu(menus.GemsShop.get(), false);

  int menuPlay = 0;
  platform::Subscription<> s(LevelManager::OnMenuPlay, [&] { ++menuPlay; });
  // Set on purpose, to show that a tap on the map clears it.
  InitScript::openNextLevel = true;
  Quillet::Scripts::Map::LevelsMap::LevelSelected.Raise(nullptr, {3});
  EXPECT_TRUE(MenuReference::IsShown(menus.MenuPlay));
  EXPECT_EQ(PlayerPrefs::GetInt("OpenLevel"), 3);
  EXPECT_EQ(InitScript::openLevel, 3);
  EXPECT_FALSE(InitScript::openNextLevel);
  EXPECT_EQ(menuPlay, 1);
  EXPECT_EQ(x.w.lm->currentLevel, 3);
  EXPECT_TRUE(x.w.lm->levelData) << "the record is loaded for the level-start menu";
  EXPECT_TRUE(x.w.lm->fieldBoards.empty()) << "on the map only the record loads";

  // After the map's walk to the next level: its level start opens when the menus asked.
  MenuReference::ShowMenu(menus.MenuPlay.get(), false);
  // The store now says 2 while openLevel in memory is still 3. Ending with 2 shows that the walk
  // takes the level from the store.
  PlayerPrefs::SetInt("OpenLevel", 2);
  // The tap cleared openNextLevel, so this arrival opens nothing.
  Quillet::Scripts::Map::LevelsMap::OnLevelReached.Raise();
  EXPECT_FALSE(MenuReference::IsShown(menus.MenuPlay)) << "nobody asked for the next level";
  InitScript::openNextLevel = true;
  Quillet::Scripts::Map::LevelsMap::OnLevelReached.Raise();
  EXPECT_TRUE(MenuReference::IsShown(menus.MenuPlay));
  EXPECT_EQ(InitScript::openLevel, 2);

  // Not listening while disabled.
  x.e->SetEnabled(false);
  // The menu left open by the walk would spoil the last check, so it is hidden before the tap.
  // OpenLevel staying at 2 instead of 4 shows that the tap was not heard.
  MenuReference::ShowMenu(menus.MenuPlay.get(), false);
  Quillet::Scripts::Map::LevelsMap::LevelSelected.Raise(nullptr, {4});
  EXPECT_EQ(PlayerPrefs::GetInt("OpenLevel"), 2);
  EXPECT_FALSE(MenuReference::IsShown(menus.MenuPlay));
}

}  // namespace
}  // namespace economy_test
