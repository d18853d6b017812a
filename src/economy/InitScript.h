#pragma once
// interface stable
// The economy controller: the player's gems, lives and boosters, the per-level stars and
// best scores, all mirrored in the preference store under fixed keys, and the life refill
// that runs on the calendar clock (ServerTime), not on the game clock.
//
// Values live in class-wide fields (shared by every scene); the settings (cap of lives,
// refill period, first gems, ...) are per component, with the design's defaults, and are
// read from "Scriptable/Economy" (content/Scriptable/Economy.json) when the component is
// made; a template's settings, and values set in code before it wakes, come on top.
//
// Making one: add InitScript to a scene object. A test that wants other settings makes
// the object inactive, adds the component, sets the fields, then activates it (start-up
// runs in Awake, on activation).
//
// Storing points: the app calls InitScript::ApplicationPause(true) when the game goes to
// the background (or the window loses focus), ApplicationPause(false) when it comes back,
// and ApplicationQuit() before it ends; disabling the controller (a scene change) stores
// too. Every gem, life and booster change is stored (and saved) at once.
//
// While awake, the controller fills the level controller's LevelManager::Economy hooks
// (SpendLife, AddLife, SpendBoost, losingLifeEveryGame), listens to the level map's
// LevelSelected and OnLevelReached while enabled, and checks the rate prompt whenever the
// level controller enters the map.
#include <utility>  // before Events.h, which uses std::exchange

#include "level/GameTypes.h"
#include "level/PrefKeys.h"
#include "platform/Events.h"
#include "localisation/Texts.h"
#include "platform/GameObject.h"
#include "platform/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform { class ContentErrors; }

namespace Quillet::Scripts::Core {

// What a reward icon shows (the Reward menu's content): a picture of the atlas and two
// lines of text.
struct RewardIconInfo {
  RewardsType reward = RewardsType::GetLifes;
  std::string picture;  // "life", "gem", or empty
  Localization::LocalText title;  // "You got a life", ...
  Localization::LocalText text;   // "+1 life", ...
};

class InitScript : public platform::Component {
 public:
  // ---- Class-wide values ----
  // The controller made last (empty when it is gone).
  static platform::Ref<InitScript> Instance;
  // The level the player chose on the map.
  static int openLevel;
  // Seconds left to the next life.
  static float RestLifeTimer;
  // Clock time text of the last moment the refill state was stored (ServerTime's
  // DateTime::ToString format).
  static std::string DateOfExit;
  static int Gems;
  // Gems of the gem pack whose purchase is under way.
  static int waitedPurchaseGems;
  // Lives owned now; read through GetLife() where the cap matters.
  static int lifes;
  // Levels in the level resources (the total the map may open); set at start-up when 0.
  static int levelsCount;
  // Cross-scene flag: after the map's walk to the next level, open its level start
  // (set by the menus; cleared by OpenMenuPlay).
  static bool openNextLevel;
  // Frames per second the game asks the platform for (the window loop reads it).
  static int targetFrameRate;

  // ---- Hooks others fill ----
  // Reports a completed purchase to analytics: (product id, price text). Answers false
  // when the report could not be made (then "无法连接网络" is logged; the gems stay).
  // Empty: nothing is reported.
  static std::function<bool(const std::string& product, const std::string& price)> ReportPurchase;
  // The controller is going away (its scene unloads or the game ends): the level-end
  // analytics event. Empty: nothing is reported.
  static std::function<void()> ReportLevelEnd;
  // A watched video of kind GetDailyX10: the daily reward grants ten times its reward.
  static platform::Event<> OnDailyX10;
  // A watched video of kind GetRewardX2: the level-complete menu doubles its reward.
  static platform::Event<> OnRewardX2;
  // Raised just before the Reward menu (MenuReference::Reward) is shown, with what to show.
  static platform::Event<const RewardIconInfo&> OnRewardIcon;
  // Opens a web page (the rate dialog's store page). Empty: the link is only logged.
  static std::function<void(const std::string& url)> OpenURL;

  // ---- Per-component settings (defaults of the design) ----
  RewardsType currentReward = RewardsType::GetLifes;
  int CapOfLife = 5;
  float TotalTimeForRestLifeHours = 0;
  float TotalTimeForRestLifeMin = 15;
  float TotalTimeForRestLifeSec = 60;
  int FirstGems = 20;
  // The rate dialog may open after every this many level starts (0: never).
  int ShowRateEvery = 0;
  std::string RateURL, RateURLIOS;
  // The rate dialog (a scene object under the menus' root, hidden until ShowRate).
  platform::Ref<platform::GameObject> rate;
  int rewardedGems = 5;
  bool losingLifeEveryGame = true;
  // The daily reward menu (MenuReference::Daily when not set).
  platform::Ref<platform::GameObject> DailyMenu;

  // Reads "Scriptable/Economy" over the defaults (a missing file leaves them).
  InitScript();
  // Reads the settings above by their names (a template or "Scriptable/Economy").
  void Configure(platform::Settings& s) override;
  // Start-up: Instance, stored values, first launch, rate dialog, level count, hooks.
  void Awake() override;
  void OnEnable() override;   // subscribes the map's events
  void OnDisable() override;  // storing point; unsubscribes the map's events
  void OnDestroy() override;  // clears the level controller's hooks (when they are ours)

  // The refill period in seconds: Sec + Min * 60 + Hours * 3600 (960 by default).
  float RefillPeriod() const;

  // ---- Storing points ----
  // paused true: store timer (when > 0), lives, exit time; save. false: nothing here.
  void OnApplicationPause(bool paused);
  void OnApplicationQuit();
  // What the app calls: forwards to the controller and every lives counter.
  static void ApplicationPause(bool paused);
  static void ApplicationQuit();
  // Raised by ApplicationPause / ApplicationQuit (the lives counters listen).
  static platform::Event<bool> OnPause;
  static platform::Event<> OnQuit;

  // ---- Gems ----
  void AddGems(int count);
  // Does not check the balance: callers check Gems >= price first.
  void SpendGems(int count);
  void SetGems(int count);

  // ---- Lives ----
  void AddLife(int count);
  // Takes `count` when losingLifeEveryGame, else 0; stores only when lives > 0.
  void SpendLife(int count);
  void RestoreLifes();
  // Caps lives at CapOfLife (of the controller, when there is one) and returns them.
  static int GetLife();

  // ---- Boosters (preference key = member name of the type) ----
  void BuyBoost(BoostType boostType, int price, int count);
  void SpendBoost(BoostType boostType);
  // The stored count.
  static int GetBoost(BoostType boostType);

  // ---- Stars and scores ----
  // "Level.{0:000}.StarsCount": Level.007.StarsCount, Level.1234.StarsCount.
  static std::string GetLevelKey(int number);
  // "Score" + number: Score7.
  static std::string GetScoreKey(int number);
  // "FailedTimes" + number.
  static std::string GetFailedTimesKey(int number);
  // Logs "Stars count {0} of level {1} saved." and stores (no save call).
  void SaveLevelStarsCount(int level, int starsCount);
  // The player gave the level up: the first time stores 1, later times add 1; saves.
  static void AddFailedTime(int level);
  // Stores one of the player's switches (sound, music): 1 on, 0 off; saves.
  static void StoreSwitch(const Prefs::IntKey& key, bool on);

  // ---- Purchases and rewarded videos ----
  // Credits waitedPurchaseGems, clears it, reports the product to analytics.
  void PurchaseSucceded();
  // The product id and price text of a gem amount; false for an amount not on sale.
  static bool ProductOf(int gems, std::string& productId, std::string& price);
  // Grants the reward of a watched video by currentReward.
  void ShowReward();
  // The video failed or was cancelled: closes the pre-failed menu in PreFailed; logs.
  void RewardFailedDo();

  // ---- Rate dialog, level start, map ----
  // Shows the rate dialog.
  void ShowRate();
  // Whether the map should show the rate prompt now (ShowRateEvery, the level-start
  // counter, "Rated"); ShowRate when it should. Runs on every entry of the map state.
  void CheckRatePrompt();
  // The rate dialog's buttons: "Rate" stores "Rated" = 1 and opens RateURL; "Later" closes.
  void RateNow();
  // Stores "OpenLevel", saves, loads the record for the level-start menu, sets openLevel,
  // shows MenuPlay. False (logged) when there is no level controller.
  bool OpenMenuPlay(int num);
  // The map's handlers. A tapped marker opens its level start, unless the press belongs
  // to the interface (LevelsMap::PointerOverUi; not checked for `replay`, the menus'
  // replay path) or the level start or a shop is shown. After a walk: with openNextLevel
  // set and the stored "OpenLevel" within levelsCount, OpenMenuPlay of it.
  void OnLevelClicked(int number, bool replay = false);
  void OnLevelReached();

  // ---- Life refill (shared by the lives counters) ----
  // Whether time away has refilled the lives (false: lives restored, timer 0) or the
  // countdown should run (true).
  bool CheckPassedTime();
  // Counts the refill timer down by `tick` seconds; adds a life when it runs out.
  void TimeCount(float tick);
  void ResetTimer();
  // The clock's current time: ServerTime's serverTime once received, else the local clock.
  static std::string NowText();

 private:
  void Store(bool always);  // the storing points' body
  void MakeRateDialog();
  void WireLevelController();
  void ApplySettingsFile();
  uint64_t mapSelected_ = 0, mapReached_ = 0, mapState_ = 0, enterGame_ = 0;
};

// The content check of the economy's settings record (levels check).
void CheckSettingsFile(platform::ContentErrors& errs);

}  // namespace Quillet::Scripts::Core
