#pragma once
// Sign-in and analytics: the link of the game services' sign-in to the authentication
// service (whose user id identifies the player to the tracking post), and the game's
// analytics events.
//
//   level end   EventLevelEnd    ParameterLevelName = the latest reached level
//   purchase    EventPurchase    ParameterItemId = product, ParameterPrice = price text
//   give-up     "levelFailed"    ParameterLevel = "level_<n>", ParameterValue = give-up count
//   video ask   "ADClick"        "ClickLocation" = the ADLocation member's name
//
// The authentication completions may come on another thread with a real client: they
// only log and keep the user id, which is guarded, so GetFirebaseUID on the main thread
// reads a whole text.
#include <utility>  // before Events.h, which uses std::exchange

#include "level/GameTypes.h"
#include "platform/Events.h"
#include "platform/GameObject.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Quillet::Scripts::Online {

// Where a rewarded video was asked for (its member names are sent as analytics values).
enum class ADLocation { Daily_Reward_X10 = 0, BonusSpin_Reward_X2 = 1, LiveShop_Live_A1 = 2, GemsShop_Gems_A10 = 3, GamingModel_Remedy = 4 };
std::string_view ADLocationName(ADLocation l);

// The rewarded-video request of a menu: what the video grants and where it was asked.
struct RewardedVideoRequest {
  RewardsType reward;
  ADLocation location;
};
// "GemsShop", "LiveShop", "PreFailed", "Daily", "Reward"; nothing for any other menu.
std::optional<RewardedVideoRequest> RewardedVideoRequestOf(std::string_view menuName);
// A menu's video button: sets the reward kind and sends "ADClick" for a menu of the
// table (another menu leaves both), then asks for the video and closes the menu.
void RequestRewardedVideo(std::string_view menuName, platform::GameObject* menu = nullptr);

class FirebaseEventManager {
 public:
  static FirebaseEventManager* Instance;
  // Raised on the main thread after a sign-in gave a user id.
  static platform::Event<> OnUserSignedIn;

  FirebaseEventManager() = default;
  ~FirebaseEventManager();
  FirebaseEventManager(const FirebaseEventManager&) = delete;
  FirebaseEventManager& operator=(const FirebaseEventManager&) = delete;

  void InitFirebaseEventManaget();
  void PlayGameToFireBase(const std::string& authCode);
  void authSignOut();
  // The current user's id (kept in AUTH), else the id kept from the last sign-in; empty
  // before any.
  std::string GetFirebaseUID();

  bool Event_LevelEnd(const std::string& LevelEnd);
  bool Event_Purchase(const std::string& product, const std::string& price);
  bool Event_LevelFailedTimes(const std::string& level, const std::string& Times);
  bool Event_ADClick(const std::string& Kinds);

  // The player gave up `level`: the count under "FailedTimes<level>" becomes 1 when below
  // 1, else one more; "levelFailed" carries it.
  static void LevelGivenUp(int level);

  std::optional<std::string> AUTH() const;

 private:
  void KeepUser(const std::string& id);
  mutable std::mutex authMutex_;
  std::optional<std::string> auth_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Quillet::Scripts::Online
