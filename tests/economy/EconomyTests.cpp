// The player's store: first launch, gems, lives, boosters, the stars and score keys, and
// the storing points.
#include "level/PrefKeys.h"
#include "economy/EconomyFixture.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace economy_test {
namespace {

TEST(Startup, FirstLaunchGivesTheStartValuesOnce) {
  EconomyWorld w;
  InitScript* e = w.Economy();
  EXPECT_EQ(InitScript::Instance.get(), e);
  EXPECT_EQ(InitScript::targetFrameRate, 60);
  EXPECT_EQ(InitScript::Gems, 20);
  EXPECT_EQ(InitScript::lifes, 5);
  EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 20);
  EXPECT_EQ(PlayerPrefs::GetInt("Lifes"), 5);
  EXPECT_EQ(PlayerPrefs::GetInt("Music"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Sound"), 1);
  // Returning sets this same key to mark a player as launched before, so the spelling must match
  // in both places.
  EXPECT_EQ(PlayerPrefs::GetInt("Lauched"), 1);
  // No exit time stored yet: it starts at the clock's time.
  EXPECT_EQ(InitScript::DateOfExit, w.now.ToString());
  EXPECT_GT(InitScript::levelsCount, 0) << "counted from the level resources";
  // The period is in seconds: the default settings come to 16 minutes.
  EXPECT_EQ(e->RefillPeriod(), 960.f);
  EXPECT_TRUE(e->rate) << "the rate dialog is made, hidden";
  EXPECT_FALSE(e->rate->activeSelf());

  // A later start reads what is stored and gives nothing again.
  PlayerPrefs::SetInt("Gems", 7);
  PlayerPrefs::SetInt("Lifes", 2);
  PlayerPrefs::SetString("DateOfExit", "2030-05-06 11:00:00");
  // A second controller in the same world plays the relaunch. The mark left by the first is still
  // in the store, so the 7 gems and 2 lives must come back instead of 20 and 5. No frame runs
  // afterwards, so the checks see the values just as start-up left them.
  w.Economy();
  EXPECT_EQ(InitScript::Gems, 7);
  EXPECT_EQ(InitScript::lifes, 2);
  EXPECT_EQ(InitScript::DateOfExit, "2030-05-06 11:00:00");
}

TEST(Startup, SettingsFileOverridesTheDefaults) {
  EconomyWorld w;
  const auto content = w.dir / "content";
  std::filesystem::create_directories(content / "Scriptable");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the controller reads it.
  std::ofstream(content / "Scriptable" / "Economy.json")
      << R"({"CapOfLife": 3, "FirstGems": 99, "TotalTimeForRestLifeMin": 1, "TotalTimeForRestLifeSec": 30,
            "losingLifeEveryGame": false, "rewardedGems": "many"})";
  // This has to come after the world's constructor, which points the root at the real content, and
  // before Economy(), whose start-up reads the settings.
  platform::Resources::SetRoot(content);
  platform::LogCapture log;
  InitScript* e = w.Economy();
  EXPECT_EQ(e->CapOfLife, 3);
  EXPECT_EQ(InitScript::Gems, 99);
  // The file names no number of lives: a first launch fills them up to the cap, here 3.
  EXPECT_EQ(InitScript::lifes, 3);
  // 1 minute and 30 seconds: 60 + 30 = 90.
  EXPECT_EQ(e->RefillPeriod(), 90.f);
  EXPECT_FALSE(e->losingLifeEveryGame);
  EXPECT_FALSE(LevelManager::Economy.losingLifeEveryGame) << "the level controller learns it";
  EXPECT_EQ(e->rewardedGems, 5) << "a value of the wrong type keeps its default";
  EXPECT_TRUE(log.Contains("rewardedGems"));
}

TEST(Lives, Operations) {
  EconomyWorld w;
  w.Returning(0, 4);
  InitScript* e = w.Economy();

  // 4 + 3 would be 7; the cap of 5 cuts it.
  e->AddLife(3);
  EXPECT_EQ(InitScript::lifes, 5) << "capped";
  EXPECT_EQ(PlayerPrefs::GetInt("Lifes"), 5);

  e->SpendLife(1);
  EXPECT_EQ(InitScript::lifes, 4);

  e->losingLifeEveryGame = false;
  // The store is made to differ from the 4 lives in memory, so that finding 4 there afterwards
  // proves SpendLife wrote it even though it took nothing.
  PlayerPrefs::SetInt("Lifes", 0);
  e->SpendLife(1);
  EXPECT_EQ(InitScript::lifes, 4) << "no life is taken";
  EXPECT_EQ(PlayerPrefs::GetInt("Lifes"), 4) << "but the lives are stored";

  e->losingLifeEveryGame = true;
  // Again memory and store differ, 0 against 3. The 3 surviving shows that with no lives left
  // SpendLife neither counts below 0 nor writes.
  InitScript::lifes = 0;
  PlayerPrefs::SetInt("Lifes", 3);
  e->SpendLife(1);
  EXPECT_EQ(InitScript::lifes, 0) << "with no lives nothing changes";
  EXPECT_EQ(PlayerPrefs::GetInt("Lifes"), 3);

  // A count above the cap: GetLife is more than a read, it cuts 8 down to 5 in memory and stores
  // the result.
  InitScript::lifes = 8;
  EXPECT_EQ(InitScript::GetLife(), 5);
  EXPECT_EQ(PlayerPrefs::GetInt("Lifes"), 5);

  InitScript::lifes = 1;
  e->RestoreLifes();
  EXPECT_EQ(InitScript::lifes, 5);
}

TEST(GemsAndBoosters, StoredUnderTheirKeys) {
  EconomyWorld w;
  w.Returning(100, 5);
  InitScript* e = w.Economy();
  // 100 + 30 = 130, and spending 200 of that stops at 0 instead of reaching -70.
  e->AddGems(30);
  e->SpendGems(200);  // callers check the balance first; the count itself never goes below 0
  EXPECT_EQ(InitScript::Gems, 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 0);
  e->SetGems(12);
  EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 12);

  // Purchases add to the stored count: 3 + 2, less the one spent, leaves 4. The price of 50 is
  // above the 12 gems held and the purchase still goes through, so the balance check belongs to
  // the caller.
  e->BuyBoost(BoostType::MulticolorCandy, 50, 3);
  e->BuyBoost(BoostType::MulticolorCandy, 50, 2);
  e->SpendBoost(BoostType::MulticolorCandy);
  e->BuyBoost(BoostType::FreeMove, 10, 1);
  EXPECT_EQ(PlayerPrefs::GetInt("MulticolorCandy"), 4);
  EXPECT_EQ(InitScript::GetBoost(BoostType::MulticolorCandy), 4);
  EXPECT_EQ(PlayerPrefs::GetInt("FreeMove"), 1);
  EXPECT_EQ(InitScript::Gems, 12) << "BuyBoost does not spend: the caller has";
  // None stands for no booster and must not leave a key of its own in the store.
  e->SpendBoost(BoostType::None);
  EXPECT_FALSE(PlayerPrefs::HasKey("None"));
}

TEST(Levels, StarsScoreAndGiveUpKeys) {
  EconomyWorld w;
  InitScript* e = w.Economy();
  // The level number is padded with zeros to three digits, and longer numbers keep all of theirs.
  // The score key has no padding.
  EXPECT_EQ(InitScript::GetLevelKey(7), "Level.007.StarsCount");
  EXPECT_EQ(InitScript::GetLevelKey(1234), "Level.1234.StarsCount");
  EXPECT_EQ(InitScript::GetLevelKey(42), "Level.042.StarsCount");
  EXPECT_EQ(InitScript::GetLevelKey(7), Quillet::Scripts::Prefs::LevelStars(7).name) << "the level controller writes the same key";
  EXPECT_EQ(InitScript::GetScoreKey(7), "Score7");

  platform::LogCapture log;
  e->SaveLevelStarsCount(7, 2);
  EXPECT_TRUE(log.Contains("Stars count 2 of level 7 saved."));
  EXPECT_EQ(PlayerPrefs::GetInt("Level.007.StarsCount"), 2);

  // The counter starts from a missing key, which counts as 0, and each call adds one.
  InitScript::AddFailedTime(7);
  InitScript::AddFailedTime(7);
  InitScript::AddFailedTime(7);
  EXPECT_EQ(PlayerPrefs::GetInt("FailedTimes7"), 3);
}

// What each storing point writes. Timer stored: on pause and quit only when above 0.
struct StoreCase {
  const char* name;
  std::function<void(InitScript&)> point;
  float timer;
  // Covers the lives and the exit time together; the timer has its own flag because pause and quit
  // skip it at 0.
  bool stores;
  bool storesTimer;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }
};

class StoringPoints : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoringPoints, WriteTimerLivesAndExitTime) {
  const StoreCase& c = GetParam();
  EconomyWorld w;
  w.Returning(0, 5);
  InitScript* e = w.Economy();
  w.ClockReady();
  // Start-up and Returning have already written some of these keys. Deleting them means that a key
  // present at the end was written by the storing point.
  for (const char* key : {"RestLifeTimer", "Lifes", "DateOfExit"}) PlayerPrefs::DeleteKey(key);
  InitScript::lifes = 2;
  InitScript::RestLifeTimer = c.timer;
  // The clock moves on an hour and is asked again, so an exit time of 13:00 can only come from the
  // new answer, not from the 12:00 of start-up.
  w.now = At(2030, 5, 6, 13, 0, 0);
  ServerTime::THIS->GetServerTime();
  w.ClockReady();
  c.point(*e);
  EXPECT_EQ(PlayerPrefs::HasKey("Lifes"), c.stores);
  EXPECT_EQ(PlayerPrefs::HasKey("RestLifeTimer"), c.storesTimer);
  if (c.stores) {
    EXPECT_EQ(PlayerPrefs::GetInt("Lifes"), 2);
    EXPECT_EQ(PlayerPrefs::GetString("DateOfExit"), "2030-05-06 13:00:00");
  }
  if (c.storesTimer) EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("RestLifeTimer"), c.timer);
}

// The values after each call are the timer, whether lives and exit time are stored, and whether
// the timer is. Disabling is the odd one out: it stores the timer even at 0. The last lambda names
// the tests, so case names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Points, StoringPoints,
    ::testing::Values(
        StoreCase{"Pause", [](InitScript&) { InitScript::ApplicationPause(true); }, 300, true, true},
        StoreCase{"PauseTimerAtZero", [](InitScript&) { InitScript::ApplicationPause(true); }, 0, true, false},
        StoreCase{"Resume", [](InitScript&) { InitScript::ApplicationPause(false); }, 300, false, false},
        StoreCase{"Quit", [](InitScript&) { InitScript::ApplicationQuit(); }, 300, true, true},
        StoreCase{"QuitTimerAtZero", [](InitScript&) { InitScript::ApplicationQuit(); }, 0, true, false},
        StoreCase{"Disable", [](InitScript& e) { e.gameObject().SetActive(false); }, 0, true, true}),
    [](const ::testing::TestParamInfo<StoreCase>& i) { return std::string(i.param.name); });

TEST(RatePrompt, OpensOnTheMapEveryNthLevelStartUntilRated) {
  EconomyWorld w;
  InitScript* e = w.Economy([](InitScript& s) {
    s.ShowRateEvery = 2;
    s.RateURL = "https://store.example/game";
  });
  std::string opened;
  // Catches the address instead of opening it.
  InitScript::OpenURL = [&](const std::string& url) { opened = url; };
  const int saved = LevelManager::passLevelCounter;
  // With a prompt every 2 starts, 0 must not count as a multiple: only the last pass opens the
  // dialog. It is hidden after each pass so that the next one starts clean.
  for (int starts : {0, 1, 2}) {
    LevelManager::passLevelCounter = starts;
    LevelManager::OnMapState.Raise();
    EXPECT_EQ(e->rate->activeSelf(), starts == 2) << starts << " level starts";
    e->rate->SetActive(false);
  }
  // The counter is still 2, so the map opens the dialog again, ready for the press.
  LevelManager::OnMapState.Raise();
  ASSERT_TRUE(e->rate->activeSelf());
  ASSERT_TRUE(MenuReference::Press(e->rate.get(), "Rate"));
  EXPECT_EQ(PlayerPrefs::GetInt("Rated"), 1);
  EXPECT_EQ(opened, "https://store.example/game");
  EXPECT_FALSE(e->rate->activeSelf());
  // The counter would still allow the prompt here; the stored rating is what keeps it closed.
  LevelManager::OnMapState.Raise();
  EXPECT_FALSE(e->rate->activeSelf()) << "rated: never again";
  LevelManager::passLevelCounter = saved;
}

}  // namespace
}  // namespace economy_test
