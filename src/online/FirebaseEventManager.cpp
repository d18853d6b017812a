/*
 * Links the game services' sign-in to the authentication service and sends the game's analytics
 * events. PlayGameToFireBase trades the auth code for a user, keeps the id under a mutex and then
 * posts OnUserSignedIn to the main thread; GetFirebaseUID later hands that id out. The event
 * methods all go through one Log helper to the analytics client. Static callers reach the
 * controller through Instance, which InitFirebaseEventManaget sets, and they skip the event while
 * it is null.
 */
#include "online/FirebaseEventManager.h"

#include "economy/InitScript.h"
#include "economy/Store.h"
#include "platform/Log.h"
#include "platform/OnlineServices.h"
#include "platform/PlayerPrefs.h"

namespace Quillet::Scripts::Online {

namespace names = platform::AnalyticsNames;

std::string_view ADLocationName(ADLocation l) {
  switch (l) {
    case ADLocation::Daily_Reward_X10: return "Daily_Reward_X10";
    case ADLocation::BonusSpin_Reward_X2: return "BonusSpin_Reward_X2";
    case ADLocation::LiveShop_Live_A1: return "LiveShop_Live_A1";
    case ADLocation::GemsShop_Gems_A10: return "GemsShop_Gems_A10";
    case ADLocation::GamingModel_Remedy: return "GamingModel_Remedy";
  }
  // Reached only by a value outside the enum, since every member returns above.
  return "?";
}

// The match is exact and case-sensitive.
std::optional<RewardedVideoRequest> RewardedVideoRequestOf(std::string_view menuName) {
  if (menuName == "GemsShop") return RewardedVideoRequest{RewardsType::GetGems, ADLocation::GemsShop_Gems_A10};
  if (menuName == "LiveShop") return RewardedVideoRequest{RewardsType::GetLifes, ADLocation::LiveShop_Live_A1};
  if (menuName == "PreFailed") return RewardedVideoRequest{RewardsType::GetGoOn, ADLocation::GamingModel_Remedy};
  if (menuName == "Daily") return RewardedVideoRequest{RewardsType::GetDailyX10, ADLocation::Daily_Reward_X10};
  if (menuName == "Reward") return RewardedVideoRequest{RewardsType::GetRewardX2, ADLocation::BonusSpin_Reward_X2};
  return std::nullopt;
}

// The reward kind is stored on the economy first and then read back for the video. "Daily" thus
// stores GetDailyX10 and reports Daily_Reward_X10. An unlisted menu reuses the kind the economy
// already holds, or GetLifes when there is no economy.
void RequestRewardedVideo(std::string_view menuName, platform::GameObject*) {
  Core::InitScript* economy = Core::InitScript::Instance.get();
  const auto request = RewardedVideoRequestOf(menuName);
  if (request) {
    if (economy) economy->currentReward = request->reward;
    if (FirebaseEventManager* f = FirebaseEventManager::Instance) f->Event_ADClick(std::string(ADLocationName(request->location)));
  }
  // The menu stays open: its component grants the reward when the video ends (the daily
  // reward's ten times listens only while its menu is shown).
  Shop::ShowRewardedVideo(economy ? economy->currentReward : request ? request->reward : RewardsType::GetLifes);
}

FirebaseEventManager* FirebaseEventManager::Instance = nullptr;
platform::Event<> FirebaseEventManager::OnUserSignedIn;

// Sign-in completions share ownership of the alive flag, so it outlives this object and tells them
// not to touch it.
FirebaseEventManager::~FirebaseEventManager() {
  *alive_ = false;
  if (Instance == this) Instance = nullptr;
}

void FirebaseEventManager::InitFirebaseEventManaget() {
  Instance = this;
  // Made here, on the main thread, so a completion from another thread only posts to it.
  if (platform::Engine::CurrentOrNull()) platform::MainThreadQueue::Current();
  // The outcome is only logged; nothing here waits for it or holds back a sign-in.
  platform::OnlineClients::Current().auth->CheckAndFixDependencies([](platform::DependencyStatus s) {
    if (s != platform::DependencyStatus::Available)
      platform::Log::Error("Could not resolve all Firebase dependencies: {}", platform::StatusName(s));
  });
}

// The alive flag is tested twice, before the id is stored in this object and again on the main
// thread, because the controller may go away while the post is queued. The id is stored before the
// post, so listeners can already read it. Without an engine the id is kept but no event is raised.
void FirebaseEventManager::PlayGameToFireBase(const std::string& authCode) {
  platform::OnlineClients::Current().auth->SignInWithPlayGamesCode(
      authCode, [this, alive = alive_](const platform::AuthSignInResult& r) {
        using Outcome = platform::AuthSignInResult::Outcome;
        if (r.outcome == Outcome::Cancelled) {
          platform::Log::Error("SignInWithCredentialAsync was canceled.");
          return;
        }
        if (r.outcome == Outcome::Faulted) {
          platform::Log::Error("SignInWithCredentialAsync encountered an error: {}", r.error);
          return;
        }
        platform::Log::Info("User signed in successfully: {} ({})", r.displayName, r.userId);
        if (!*alive) return;
        KeepUser(r.userId);
        // Listeners run on the main thread: a client answering elsewhere is handed over.
        if (platform::Engine::CurrentOrNull())
          platform::MainThreadQueue::Current().Post([alive] {
            if (*alive) OnUserSignedIn.Raise();
          });
      });
}

void FirebaseEventManager::authSignOut() { platform::OnlineClients::Current().auth->SignOut(); }

void FirebaseEventManager::KeepUser(const std::string& id) {
  std::lock_guard g(authMutex_);
  auth_ = id;
}

// Returns a copy made under the lock, so the caller's text stays whole if a completion replaces
// the id.
std::optional<std::string> FirebaseEventManager::AUTH() const {
  std::lock_guard g(authMutex_);
  return auth_;
}

// The client's answer comes first and refreshes the kept id, which serves as the fallback when the
// client names no user.
std::string FirebaseEventManager::GetFirebaseUID() {
  if (auto id = platform::OnlineClients::Current().auth->CurrentUserId()) {
    KeepUser(*id);
    return *id;
  }
  return AUTH().value_or(std::string());
}

namespace {
bool Log(const std::string& name, const platform::AnalyticsParameters& p) {
  return platform::OnlineClients::Current().analytics->LogEvent(name, p);
}
}  // namespace

bool FirebaseEventManager::Event_LevelEnd(const std::string& LevelEnd) {
  return Log(names::EventLevelEnd, {{names::ParameterLevelName, LevelEnd}});
}

bool FirebaseEventManager::Event_Purchase(const std::string& product, const std::string& price) {
  return Log(names::EventPurchase, {{names::ParameterItemId, product}, {names::ParameterPrice, price}});
}

bool FirebaseEventManager::Event_LevelFailedTimes(const std::string& level, const std::string& Times) {
  return Log("levelFailed", {{names::ParameterLevel, level}, {names::ParameterValue, Times}});
}

bool FirebaseEventManager::Event_ADClick(const std::string& Kinds) { return Log("ADClick", {{"ClickLocation", Kinds}}); }

// A stored 0 or -1 becomes 1, and 1 becomes 2. The count is saved before the event and grows even
// when there is no controller to report it.
void FirebaseEventManager::LevelGivenUp(int level) {
  const std::string key = Core::InitScript::GetFailedTimesKey(level);
  const int before = platform::PlayerPrefs::GetInt(key);
  platform::PlayerPrefs::SetInt(key, before < 1 ? 1 : before + 1);
  platform::PlayerPrefs::Save();
  if (Instance)
    Instance->Event_LevelFailedTimes("level_" + std::to_string(level), std::to_string(platform::PlayerPrefs::GetInt(key)));
}

}  // namespace Quillet::Scripts::Online
