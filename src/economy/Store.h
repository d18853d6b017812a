#pragma once
// interface stable
// The store and rewarded-video glue between the shops and the economy controller.
//
// The gem shop: BuyGemPack(index) sets InitScript::waitedPurchaseGems to the pack's gems
// and asks the store for the product at the same index of InAppIDs(). The store answers
// later: with the local store, after the player confirmed the pending purchase
// (LocalStore::Confirm, or Cancel). A completed purchase of one of InAppIDs() logs
// "ProcessPurchase: PASS. Product: '<id>'" and calls InitScript::PurchaseSucceded; other
// product ids are acknowledged without effect.
//
// Lives and boosters for gems: BuyLives() and BuyBoost(type, price, count) check the
// balance first (CanAfford); when it is short they open the gem shop and answer false.
//
// Rewarded videos: ShowRewardedVideo(kind) sets InitScript's currentReward and plays a
// video; watched to the end -> InitScript::ShowReward, cancelled or failed ->
// InitScript::RewardFailedDo. The local stand-in "plays" a placeholder scene object
// ("RewardedVideo", under the menus' root) for LocalRewardedVideo::duration seconds of game
// time; its "Close" button (MenuReference::Press(obj, "Close")) cancels it.
//
// The real store and ad services replace the stand-ins through SetStore/SetRewardedVideo.
#include <utility>  // before Events.h, which uses std::exchange

#include "level/GameTypes.h"
#include "localisation/Texts.h"
#include "platform/Events.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/Routine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillet::Scripts::Shop {

// One gem pack of the shop, in shop order.
struct GemPack {
  int gems = 0;
  std::string productId;
  std::string price;  // as the store gives it: "3.99$" (the screens write it in the player's language)
};
// 100, 450, 1200, 2700, 6000, 12000 gems (tarn.glimmerdale.p01 .. p06).
const std::vector<GemPack>& GemPacks();
// The store product ids in shop order (the level controller's InAppIDs).
const std::vector<std::string>& InAppIDs();

// A booster's name as the player reads it.
Localization::LocalText BoostTitle(BoostType type);

// Gems a full refill of lives costs.
inline constexpr int kRefillLivesPrice = 12;

// ---- The store ----
class IStore {
 public:
  enum class Result { Completed, Cancelled, Failed };
  using Completion = std::function<void(const std::string& productId, Result result)>;
  virtual ~IStore() = default;
  // Asks for a purchase; `done` is called once, later (never inside Buy for the local
  // store). A new Buy while one is pending cancels the pending one first.
  virtual void Buy(const std::string& productId, Completion done) = 0;
};

// Stand-in: a purchase waits for the player's confirmation.
class LocalStore : public IStore {
 public:
  void Buy(const std::string& productId, Completion done) override;
  bool HasPending() const { return pending_.has_value(); }
  // The product waiting for confirmation ("" when none).
  std::string PendingProduct() const { return pending_ ? pending_->productId : std::string(); }
  // Completes the pending purchase; false when none waits.
  bool Confirm();
  // Cancels it; false when none waits.
  bool Cancel();
  // Raised when a purchase starts waiting (the screens show their confirmation).
  platform::Event<const std::string&> OnPending;

 private:
  struct Pending {
    std::string productId;
    Completion done;
  };
  bool Finish(Result r);
  std::optional<Pending> pending_;
};

// The store in use (a LocalStore until SetStore).
IStore& CurrentStore();
// The local store when it is the one in use, else null.
LocalStore* CurrentLocalStore();
// Null restores a fresh LocalStore.
void SetStore(std::shared_ptr<IStore> store);

// ---- Glue ----
// A completed purchase: for an id of InAppIDs() logs the PASS line and calls
// PurchaseSucceded (true); any other id is acknowledged and ignored (false).
bool ProcessPurchase(const std::string& productId);
// Buys pack `index` of GemPacks(); false (logged) for an index out of range. `done`
// (optional) gets true once the gems are credited, false when the purchase did not complete.
bool BuyGemPack(int index, std::function<void(bool)> done = {});
// The screens' form: the pack of that product id with that gem number.
void BuyGems(const std::string& productId, int gems, std::function<void(bool)> done);

// Whether the player holds at least `price` gems.
bool CanAfford(int price);
// Spends `price` gems when they are there; otherwise opens the gem shop and answers false.
bool SpendOrOpenGemShop(int price);
// Refills the lives for `price` gems (closing the life shop); false (gem shop opened)
// when short, false without spending when the lives are full.
bool BuyLives(int price = kRefillLivesPrice);
// `count` boosters of `type` for `price` gems; false (gem shop opened) when short.
bool BuyBoost(BoostType type, int price, int count);

// ---- Rewarded videos ----
class IRewardedVideo {
 public:
  using Done = std::function<void(bool watched)>;
  virtual ~IRewardedVideo() = default;
  // Plays a video; `done` is called once, later. False (done not called) when no video
  // can be shown now.
  virtual bool Show(RewardsType reward, Done done) = 0;
  virtual bool IsPlaying() const = 0;
};

// The component on the placeholder object: counts down and reports.
class VideoPlaceholder : public platform::Component {
 public:
  float duration = 2.f;
  IRewardedVideo::Done done;
  void Start() override;
  void OnDestroy() override;  // a video whose object goes unfinished counts as cancelled
  // Ends the video: watched or not; removes the placeholder.
  void Finish(bool watched);

 private:
  platform::Routine Play();
  bool finished_ = false;
};

// Stand-in: a placeholder object shown for `duration` seconds of game time.
class LocalRewardedVideo : public IRewardedVideo {
 public:
  float duration = 2.f;
  bool Show(RewardsType reward, Done done) override;
  bool IsPlaying() const override;
  // Ends the video unwatched; false when none plays.
  bool Cancel();
  // The placeholder object while a video plays.
  platform::GameObject* placeholder() const;

 private:
  platform::Ref<VideoPlaceholder> playing_;
};

IRewardedVideo& CurrentRewardedVideo();
LocalRewardedVideo* CurrentLocalRewardedVideo();
void SetRewardedVideo(std::shared_ptr<IRewardedVideo> video);

// Sets InitScript's currentReward and plays a video: ShowReward when watched,
// RewardFailedDo otherwise. False when there is no controller or no video could start.
bool ShowRewardedVideo(RewardsType reward);

}  // namespace Quillet::Scripts::Shop
