// The analytics events as they land in the local analytics file: the level end, a
// purchase, a level given up with its count, a rewarded video asked for; and the
// rewarded-video request table.
#include "online/OnlineFixture.h"

#include "economy/Store.h"
#include "map/LevelsMap.h"

namespace online_test {
namespace {

using Quillet::Scripts::RewardsType;
using Quillet::Scripts::Online::RequestRewardedVideo;
using Quillet::Scripts::Online::RewardedVideoRequestOf;

// Builds parameters the way the log holds them: an array of [name, value] pairs, not an object, so
// a comparison also checks their order. One pair k, v gives [["k","v"]], and an empty list gives
// [] instead of null.
nlohmann::json Params(std::vector<std::pair<std::string, std::string>> p) {
  nlohmann::json a = nlohmann::json::array();
  for (auto& [k, v] : p) a.push_back({k, v});
  return a;
}

TEST(Analytics, TheEventsLandWithTheirNamesAndParameters) {
  OnlineWorld w({.screens = false});
  // Stars are stored before the map is built. With levels 1 to 3 won, level 4 is the latest
  // reached, and the level end reports it.
  for (int level = 1; level <= 3; ++level) PlayerPrefs::SetInt(StarsKey(level), 2);
  Quillet::Scripts::Map::BuildLevelsMap(w.engine->scene(), {.levels = 6});
  auto* economyObject = w.engine->scene().CreateObject("InitScript");
  auto* economy = economyObject->AddComponent<InitScript>();
  w.Frames(2);

  // A purchase.
  InitScript::waitedPurchaseGems = 450;
  // The waiting gem amount decides what was bought: 450 gems are logged as the item ending in p02
  // at 3.99$.
  economy->PurchaseSucceded();
  // The level given up, three times.
  for (int i = 0; i < 3; ++i) FirebaseEventManager::LevelGivenUp(12);
  EXPECT_EQ(PlayerPrefs::GetInt("FailedTimes12"), 3);
  // The level end, when the economy goes (its scene unloads, the game ends).
  platform::Destroy(economyObject);
  w.Frames(1);

  const auto events = w.Events();
  // One purchase, three give-ups and one level end make five. Fatal, because the checks below
  // index into the list.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0]["event"], platform::AnalyticsNames::EventPurchase);
  EXPECT_EQ(events[0]["parameters"], Params({{platform::AnalyticsNames::ParameterItemId, "tarn.glimmerdale.p02"},
                                             {platform::AnalyticsNames::ParameterPrice, "3.99$"}}));
  // The purchase sits at index 0, so give-up i is event 1 + i and carries the count i + 1:
  // events[1] says "1" and events[3] says "3".
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events[size_t(1 + i)]["event"], "levelFailed");
    EXPECT_EQ(events[size_t(1 + i)]["parameters"], Params({{platform::AnalyticsNames::ParameterLevel, "level_12"},
                                                           {platform::AnalyticsNames::ParameterValue, std::to_string(i + 1)}}));
  }
  EXPECT_EQ(events[4]["event"], platform::AnalyticsNames::EventLevelEnd);
  EXPECT_EQ(events[4]["parameters"], Params({{platform::AnalyticsNames::ParameterLevelName, "4"}}))
      << "levels 1 to 3 won: level 4 is the latest reached";
}

TEST(Analytics, AGiveUpCountBelowOneStartsAtOne) {
  OnlineWorld w({.screens = false});
  PlayerPrefs::SetInt("FailedTimes5", -3);
  FirebaseEventManager::LevelGivenUp(5);
  // Plain counting up from -3 would give -2; a stored count below zero restarts at 1 instead.
  EXPECT_EQ(PlayerPrefs::GetInt("FailedTimes5"), 1);
  // Second parameter, second half of its pair: the count as text.
  EXPECT_EQ(w.Events().back()["parameters"][1][1], "1");
}

// The same teardown as in the first test but with no map built, so there is no latest level to
// report and the log stays empty.
TEST(Analytics, WithoutALevelMapTheLevelEndIsSkipped) {
  OnlineWorld w({.screens = false});
  auto* economyObject = w.engine->scene().CreateObject("InitScript");
  economyObject->AddComponent<InitScript>();
  w.Frames(2);
  platform::Destroy(economyObject);
  w.Frames(1);
  EXPECT_TRUE(w.Events().empty());
}

TEST(Analytics, ARewardedVideoRequestSetsTheRewardAndSaysWhereItWasAsked) {
  OnlineWorld w({.screens = false});
  auto* economy = w.engine->scene().CreateObject("InitScript")->AddComponent<InitScript>();
  w.Frames(2);
  struct Case {
    const char* menu;
    RewardsType reward;
    const char* location;
  };
  // The menu names are matched as written, "LiveShop" included, so a caller has to pass exactly
  // these strings.
  const Case cases[] = {{"GemsShop", RewardsType::GetGems, "GemsShop_Gems_A10"},
                        {"LiveShop", RewardsType::GetLifes, "LiveShop_Live_A1"},
                        {"PreFailed", RewardsType::GetGoOn, "GamingModel_Remedy"},
                        {"Daily", RewardsType::GetDailyX10, "Daily_Reward_X10"},
                        {"Reward", RewardsType::GetRewardX2, "BonusSpin_Reward_X2"}};
  for (const Case& c : cases) {
    // Starts from a reward other than the one expected, so the check can't pass on a value left
    // over. For GetGems that is GetLifes, for the rest GetGems.
    economy->currentReward = RewardsType::GetGems == c.reward ? RewardsType::GetLifes : RewardsType::GetGems;
    // Ends the video of the previous round, so that each request starts with none playing.
    if (auto* video = Quillet::Scripts::Shop::CurrentLocalRewardedVideo()) video->Cancel();
    RequestRewardedVideo(c.menu);
    EXPECT_EQ(economy->currentReward, c.reward) << c.menu;
    const auto last = w.Events().back();
    EXPECT_EQ(last["event"], "ADClick") << c.menu;
    EXPECT_EQ(last["parameters"], Params({{"ClickLocation", c.location}})) << c.menu;
  }
  // Another menu: no event, the reward kind left; the video is still asked for.
  const size_t before = w.Events().size();
  if (auto* video = Quillet::Scripts::Shop::CurrentLocalRewardedVideo()) video->Cancel();
  economy->currentReward = RewardsType::GetGoOn;
  // A menu outside the table has no entry, which is what makes the request below skip both the
  // event and the reward.
  EXPECT_FALSE(RewardedVideoRequestOf("MenuComplete"));
  RequestRewardedVideo("MenuComplete");
  EXPECT_EQ(economy->currentReward, RewardsType::GetGoOn);
  EXPECT_EQ(w.Events().size(), before);
  // The earlier video was cancelled above, so the one playing now was started by this request.
  EXPECT_TRUE(Quillet::Scripts::Shop::CurrentRewardedVideo().IsPlaying());
}

TEST(Analytics, UnavailableDependenciesAreLoggedAndEventsStillGoOut) {
  OnlineWorld w({.screens = false, .services = false});
  // Set before the component is added, so its dependency check finds the failure.
  w.auth->dependencyStatus = platform::DependencyStatus::UnavilableMissing;
  w.engine->scene().CreateObject("InitGoogleService")->AddComponent<InitGoogleService>();
  w.Frames(2);
  // The status name is part of the logged text, so its spelling has to match the enum's.
  EXPECT_TRUE(w.log.Contains("Could not resolve all Firebase dependencies: UnavilableMissing"));
  EXPECT_TRUE(FirebaseEventManager::Instance->Event_ADClick("GemsShop_Gems_A10"));
  // Exactly one: the failed dependency check adds no event of its own to the file.
  EXPECT_EQ(w.Events().size(), 1u);
}

}  // namespace
}  // namespace online_test
