// Gem purchases through the store, the gem-priced shop helpers, rewarded videos.
#include "economy/EconomyFixture.h"

#include <utility>
#include <vector>

namespace economy_test {
namespace {

namespace Shop = Quillet::Scripts::Shop;
using Quillet::Scripts::Core::RewardIconInfo;
using Report = std::pair<std::string, std::string>;

// Each test starts from 20 gems and 5 lives with a purchase reporter that records its calls in
// reports. The reporter reads analyticsUp when it is called, so a test can make reporting fail
// halfway through by clearing the flag.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    w.Returning(20, 5);
    e = w.Economy();
    InitScript::ReportPurchase = [this](const std::string& product, const std::string& price) {
      reports.emplace_back(product, price);
      return analyticsUp;
    };
  }
  EconomyWorld w;
  InitScript* e = nullptr;
  std::vector<Report> reports;
  bool analyticsUp = true;
  // Declared last, so it is built after the world but before the constructor body runs; what the
  // economy logs while starting is captured too.
  platform::LogCapture log;
};

// Buying only parks the amount in waitedPurchaseGems and announces the product through OnPending.
// Confirm credits the gems, reports the sale, clears the parked amount and calls back with true;
// Cancel clears it and calls back with false.
TEST_F(StoreTest, GemPackIsCreditedOnceTheStoreConfirms) {
  Shop::LocalStore* store = Shop::CurrentLocalStore();
  ASSERT_NE(store, nullptr);
  std::vector<std::string> pending;
  platform::Subscription<const std::string&> sub(store->OnPending, [&](const std::string& id) { pending.push_back(id); });
  std::vector<bool> done;
  // Pack 1 is product p02 with 450 gems, so the confirmed balance is 20 + 450 = 470.
  ASSERT_TRUE(Shop::BuyGemPack(1, [&](bool ok) { done.push_back(ok); }));
  EXPECT_EQ(InitScript::waitedPurchaseGems, 450);
  EXPECT_EQ(pending, std::vector<std::string>{"tarn.glimmerdale.p02"});
  EXPECT_EQ(InitScript::Gems, 20) << "nothing before the confirmation";

  ASSERT_TRUE(store->Confirm());
  EXPECT_TRUE(log.Contains("ProcessPurchase: PASS. Product: 'tarn.glimmerdale.p02'"));
  EXPECT_EQ(InitScript::Gems, 470);
  EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 470);
  EXPECT_EQ(InitScript::waitedPurchaseGems, 0);
  EXPECT_EQ(reports, (std::vector<Report>{{"tarn.glimmerdale.p02", "3.99$"}}));
  EXPECT_EQ(done, std::vector<bool>{true});

  // Cancelled: nothing credited, nothing reported.
  ASSERT_TRUE(Shop::BuyGemPack(5, [&](bool ok) { done.push_back(ok); }));
  ASSERT_TRUE(store->Cancel());
  EXPECT_EQ(InitScript::Gems, 470);
  EXPECT_EQ(InitScript::waitedPurchaseGems, 0);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(done, (std::vector<bool>{true, false}));
  EXPECT_FALSE(store->Confirm()) << "nothing waits any more";

  // Pack 5 was accepted above and 6 is refused, so the packs end at index 5.
  EXPECT_FALSE(Shop::BuyGemPack(6));
  EXPECT_FALSE(Shop::ProcessPurchase("tarn.glimmerdale.remove_ads")) << "acknowledged without effect";
  EXPECT_EQ(InitScript::Gems, 470);
}

// PurchaseSucceded is called directly, with the amount set by hand. It credits whatever waits and
// looks up the product by that amount for the report, so neither an unknown amount nor a failed
// report takes gems back.
TEST_F(StoreTest, PurchaseAmountsAndAnalyticsFailures) {
  // No pack has 77 gems: the balance still goes from 20 to 97, but the missing product is logged
  // and nothing is reported.
  InitScript::waitedPurchaseGems = 77;
  e->PurchaseSucceded();
  EXPECT_EQ(InitScript::Gems, 97);
  EXPECT_TRUE(log.Contains("没有此类产品！"));
  EXPECT_TRUE(reports.empty());

  // The recorder stores the report before it returns false, so the entry for p06 is there although
  // reporting failed. The balance is 97 + 12000 = 12097.
  analyticsUp = false;
  InitScript::waitedPurchaseGems = 12000;
  e->PurchaseSucceded();
  EXPECT_EQ(InitScript::Gems, 12097) << "the gems stay credited";
  EXPECT_TRUE(log.Contains("无法连接网络"));
  EXPECT_EQ(reports, (std::vector<Report>{{"tarn.glimmerdale.p06", "69.99$"}}));
}

TEST_F(StoreTest, GemPricedBuysCheckTheBalanceFirst) {
  auto& menus = MenuReference::Get();
  EXPECT_FALSE(Shop::BuyBoost(BoostType::Bomb, 25, 3));
  EXPECT_TRUE(MenuReference::IsShown(menus.GemsShop)) << "short: the gem shop opens";
  EXPECT_EQ(InitScript::GetBoost(BoostType::Bomb), 0);
  EXPECT_EQ(InitScript::Gems, 20);

  // The price covers the whole lot of three: 20 - 15 leaves 5 gems, not 20 - 45.
  EXPECT_TRUE(Shop::BuyBoost(BoostType::Bomb, 15, 3));
  EXPECT_EQ(InitScript::GetBoost(BoostType::Bomb), 3);
  EXPECT_EQ(InitScript::Gems, 5);

  EXPECT_FALSE(Shop::BuyLives()) << "lives are full";
  EXPECT_EQ(InitScript::Gems, 5);
  InitScript::lifes = 2;
  // The refused boost purchase left the gem shop open. It is hidden first, so seeing it again
  // proves that BuyLives opened it.
  MenuReference::ShowMenu(menus.GemsShop.get(), false);
  EXPECT_FALSE(Shop::BuyLives());
  EXPECT_TRUE(MenuReference::IsShown(menus.GemsShop));
  // 5 + 10 gives 15 gems. The price has to lie above 5 and at most at 15 for both the refusal
  // before and the purchase after to hold.
  e->AddGems(10);
  MenuReference::ShowMenu(menus.LifeShop.get(), true);
  EXPECT_TRUE(Shop::BuyLives());
  EXPECT_EQ(InitScript::lifes, 5);
  EXPECT_EQ(InitScript::Gems, 15 - Shop::kRefillLivesPrice);
  EXPECT_FALSE(MenuReference::IsShown(menus.LifeShop));
}

// What one video must leave behind, starting from 3 lives and 20 gems. A null picture marks a
// reward for which the icon and the menus are not checked; the last two fields count the events
// raised.
struct VideoCase {
  RewardsType reward;
  int lives, gems;  // after the video
  const char* picture;
  int dailyX10, rewardX2;
};

TEST_F(StoreTest, WatchedVideoGrantsItsReward) {
  for (const VideoCase& c : {VideoCase{RewardsType::GetLifes, 4, 20, "life", 0, 0},
                             VideoCase{RewardsType::GetGems, 3, 25, "gem", 0, 0},
                             VideoCase{RewardsType::GetDailyX10, 3, 20, nullptr, 1, 0},
                             VideoCase{RewardsType::GetRewardX2, 3, 20, nullptr, 0, 1}}) {
    SCOPED_TRACE(ToString(c.reward));
    // All cases share one fixture, so gems, lives and menus are put back first; otherwise one
    // case's reward would add to the next.
    e->SetGems(20);
    InitScript::lifes = 3;
    auto& menus = MenuReference::Get();
    // Both shops are opened and the reward menu hidden, so that the checks at the end can tell
    // which of them the reward changed.
    MenuReference::ShowMenu(menus.LifeShop.get(), true);
    MenuReference::ShowMenu(menus.GemsShop.get(), true);
    MenuReference::ShowMenu(menus.Reward.get(), false);
    int x10 = 0, x2 = 0;
    std::vector<RewardIconInfo> icons;
    // The subscriptions and counters belong to one pass of the loop, so an event from an earlier
    // case cannot be counted again.
    platform::Subscription<> s1(InitScript::OnDailyX10, [&] { ++x10; });
    platform::Subscription<> s2(InitScript::OnRewardX2, [&] { ++x2; });
    platform::Subscription<const RewardIconInfo&> s3(InitScript::OnRewardIcon,
                                                      [&](const RewardIconInfo& i) { icons.push_back(i); });

    ASSERT_TRUE(Shop::ShowRewardedVideo(c.reward));
    EXPECT_EQ(e->currentReward, c.reward);
    EXPECT_FALSE(Shop::ShowRewardedVideo(c.reward)) << "one at a time";
    // The video must still run after 1.5 s and be over after 2.2 s in all. Lives are checked in
    // between because the reward comes at the end, not at the start.
    w.engine->RunSeconds(1.5f);
    EXPECT_NE(Shop::CurrentLocalRewardedVideo()->placeholder(), nullptr) << "still playing";
    EXPECT_EQ(InitScript::lifes, 3);
    w.engine->RunSeconds(0.7f);
    EXPECT_EQ(Shop::CurrentLocalRewardedVideo()->placeholder(), nullptr);
    EXPECT_EQ(InitScript::lifes, c.lives);
    EXPECT_EQ(InitScript::Gems, c.gems);
    EXPECT_EQ(x10, c.dailyX10);
    EXPECT_EQ(x2, c.rewardX2);
    if (c.picture) {
      ASSERT_EQ(icons.size(), 1u);
      EXPECT_EQ(icons[0].picture, c.picture);
      EXPECT_TRUE(MenuReference::IsShown(menus.Reward));
      // Its own shop closes; the other stays.
      EXPECT_NE(MenuReference::IsShown(menus.LifeShop), c.reward == RewardsType::GetLifes);
      // Comparing with NE demands that a shop is shown exactly when the reward is not its own. For
      // GetGems the gem shop must be hidden and the life shop still open.
      EXPECT_NE(MenuReference::IsShown(menus.GemsShop), c.reward == RewardsType::GetGems);
    }
  }
}

TEST_F(StoreTest, CancelledVideoGrantsNothing) {
  // The failure message names the open level, so a distinct number shows that it was read from
  // here.
  InitScript::openLevel = 9;
  ASSERT_TRUE(Shop::ShowRewardedVideo(RewardsType::GetGems));
  platform::GameObject* video = Shop::CurrentLocalRewardedVideo()->placeholder();
  ASSERT_NE(video, nullptr);
  w.engine->RunSeconds(0.5f);
  ASSERT_TRUE(MenuReference::Press(video, "Close"));
  // Together with the 0.5 s before the press this runs well past the length of a full video, so a
  // reward still pending after Close would show up.
  w.engine->RunSeconds(3.f);
  EXPECT_EQ(InitScript::Gems, 20);
  EXPECT_TRUE(log.Contains("i got failed at LEVEL 9"));
  EXPECT_FALSE(Shop::CurrentLocalRewardedVideo()->IsPlaying());
}

}  // namespace
}  // namespace economy_test
