/*
 * Holds the player's gems and lives in static members, with boosters kept in the preferences
 * alone, and writes each change to the store. The constructor reads the settings file, Awake then
 * loads the stored values and hooks the controller to the level and the map, and the pause, quit
 * and disable calls store the state again. Lives come back through CheckPassedTime and TimeCount,
 * which share `RestLifeTimer`, `DateOfExit` and `lifes`. The rest answers purchases, rewarded
 * videos, the rate prompt and map taps, and opens levels through the level controller.
 */
#include "economy/InitScript.h"

#include "level/PrefKeys.h"
#include "economy/LIFESAddCounter.h"
#include "economy/ServerTime.h"
#include "economy/StoredValues.h"
#include "level/ContentCheck.h"
#include "turn/LevelManager.h"
#include "level/LoadingManager.h"
#include "map/LevelsMap.h"
#include "economy/EconomyScreens.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "platform/Template.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

namespace Quillet::Scripts::Core {

namespace ES = economyScreens;
using System::DateTime;
using System::ServerTime;

// Static state outlasts any one controller. Awake loads the timer, exit date, gems and lives from
// the store each time, but works out `levelsCount` only while it is 0.
platform::Ref<InitScript> InitScript::Instance;
int InitScript::openLevel = 0;
float InitScript::RestLifeTimer = 0;
std::string InitScript::DateOfExit;
int InitScript::Gems = 0;
// The gem amount of the purchase under way; PurchaseSucceded pays it and sets it back to 0.
int InitScript::waitedPurchaseGems = 0;
int InitScript::lifes = 0;
int InitScript::levelsCount = 0;
bool InitScript::openNextLevel = false;
int InitScript::targetFrameRate = 0;
std::function<bool(const std::string&, const std::string&)> InitScript::ReportPurchase;
std::function<void()> InitScript::ReportLevelEnd;
platform::Event<> InitScript::OnDailyX10;
platform::Event<> InitScript::OnRewardX2;
platform::Event<const RewardIconInfo&> InitScript::OnRewardIcon;
std::function<void(const std::string&)> InitScript::OpenURL;
platform::Event<bool> InitScript::OnPause;
platform::Event<> InitScript::OnQuit;

namespace {

using platform::PlayerPrefs;

// A gem value that could not be written (disk full): the next storing point tries again,
// so gems paid for are not lost when the disk has room by then.
bool gemsUnstored = false;

void StoreGems(int gems) {
  Prefs::Gems().Set(gems);
  // Set anew by each call, so a later write that succeeds also ends the retrying in Store.
  gemsUnstored = PlayerPrefs::Store().lastWriteFailed();
  if (gemsUnstored) platform::Log::Warn("InitScript: {} gems kept in play only; stored again at the next storing point", gems);
  PlayerPrefs::Save();
}

void PlaySound(std::string_view clip) {
  if (platform::SoundBase* s = platform::SoundBase::Instance.get()) s->PlayOneShot(clip);
}

// The preference key of a booster: its member name. None has no key.
bool BoostKey(BoostType t, std::string& key) {
  // The range test stops a number cast to BoostType from indexing past the names. `key` is filled
  // only when the result is true.
  if (t == BoostType::None || static_cast<size_t>(t) >= Names(BoostType{}).size()) {
    platform::Log::Warn("InitScript: booster kind {} has no stored count; ignored", static_cast<int>(t));
    return false;
  }
  key = ToString(t);
  return true;
}

// The gem amount is the lookup key in ProductOf, which takes the first match, so two products must
// not share an amount.
struct Product {
  int gems;
  const char* id;
  const char* price;
};
constexpr Product kProducts[] = {
    {100, "tarn.glimmerdale.p01", "0.99$"},   {450, "tarn.glimmerdale.p02", "3.99$"},
    {1200, "tarn.glimmerdale.p03", "9.99$"},  {2700, "tarn.glimmerdale.p04", "19.99$"},
    {6000, "tarn.glimmerdale.p05", "39.99$"}, {12000, "tarn.glimmerdale.p06", "69.99$"},
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Settings

void InitScript::Configure(platform::Settings& s) {
  std::string reward;
  // A bad value is reported through Fail, but the object is still left with settings it can run
  // on.
  if (s.Read("currentReward", reward) && !Parse(reward, currentReward))
    s.Fail("currentReward", "not one of " + NameList<RewardsType>());
  s.Read("CapOfLife", CapOfLife);
  s.Read("TotalTimeForRestLifeHours", TotalTimeForRestLifeHours);
  s.Read("TotalTimeForRestLifeMin", TotalTimeForRestLifeMin);
  s.Read("TotalTimeForRestLifeSec", TotalTimeForRestLifeSec);
  s.Read("FirstGems", FirstGems);
  s.Read("ShowRateEvery", ShowRateEvery);
  s.Read("RateURL", RateURL);
  s.Read("RateURLIOS", RateURLIOS);
  s.Read("rewardedGems", rewardedGems);
  s.Read("losingLifeEveryGame", losingLifeEveryGame);
  // A cap below 1 would leave no life to hold or refill, so it is raised to 1.
  if (CapOfLife < 1) {
    s.Fail("CapOfLife", "must be at least 1");
    CapOfLife = 1;
  }
  // The three parts are replaced together, because a negative one left in place could spoil the
  // sum again. The fallback is 15 * 60 + 60 = 960 seconds.
  if (RefillPeriod() <= 0) {
    s.Fail("TotalTimeForRestLifeSec", "the refill period must be above 0 seconds");
    TotalTimeForRestLifeHours = 0;
    TotalTimeForRestLifeMin = 15;
    TotalTimeForRestLifeSec = 60;
  }
}

namespace {
constexpr std::string_view kSettingsPath = "Scriptable/Economy";

// Reads the settings file into `into`; false when it is there but unreadable or bad.
bool ReadSettingsFile(InitScript& into, platform::ContentErrors& errs) {
  // The file is optional: when it is absent the defaults stand and this counts as success.
  if (!platform::Resources::Exists(kSettingsPath)) return true;
  auto j = platform::Resources::LoadJson(kSettingsPath, &errs);
  if (!j) return false;
  if (!j->is_object()) {
    errs.Add(std::string(kSettingsPath), "", "not an object of settings");
    return false;
  }
  platform::Settings s(*j, std::string(kSettingsPath) + ".json", "InitScript", &errs);
  into.Configure(s);
  return !s.failed();
}

}  // namespace

void CheckSettingsFile(platform::ContentErrors& errs) {
  // The probe's constructor has already read the file quietly; the second read is the one that
  // reports into `errs`.
  InitScript probe;  // detached: Configure only reads
  ReadSettingsFile(probe, errs);
}

namespace {
}  // namespace

// Reading at construction puts the cap and the refill period in place before Awake uses them.
InitScript::InitScript() { ApplySettingsFile(); }

void InitScript::ApplySettingsFile() {
  // Quiet: the content check reports these as errors; here they are warnings.
  platform::ContentErrors errs;
  errs.SetQuiet(true);
  if (ReadSettingsFile(*this, errs)) return;
  for (const platform::ContentError& e : errs.all())
    platform::Log::Warn("InitScript: {} (that setting keeps its default)", e.ToString());
}

// Seconds until one life comes back: 0 hours, 15 minutes and 60 seconds give 960. Configure keeps
// the result above 0, which TimeCount relies on when it restarts the timer.
float InitScript::RefillPeriod() const {
  return TotalTimeForRestLifeSec + TotalTimeForRestLifeMin * 60.f + TotalTimeForRestLifeHours * 60.f * 60.f;
}

// ---------------------------------------------------------------------------------------
// Start-up and lifecycle

void InitScript::Awake() {
  targetFrameRate = 60;
  Instance = this;

  // This comes before the reads below because they copy the stored values into the static members
  // once; a change made to the store afterwards would not reach them.
  CheckStoredValues(CapOfLife, RefillPeriod());
  RestLifeTimer = Prefs::RestLifeTimer().Get();
  DateOfExit = Prefs::DateOfExit().Get();
  // The minimum date stands for no exit time. Counted as a real one, it would make centuries pass
  // and fill the lives at once.
  if (DateOfExit.empty() || DateOfExit == DateTime::MinValue().ToString()) DateOfExit = NowText();

  Gems = Prefs::Gems().Get();
  gemsUnstored = false;
  lifes = Prefs::Lifes().Get();
  // This launch flag is set only together with the missing defaults, in one transaction, so a
  // launch cut short goes through the same steps again.
  if (Prefs::Lauched().Get() == 0) {
    // The first-launch values go only where nothing is stored yet: a flag lost or damaged
    // on its own must not take a player's gems and lives back to the start.
    PlayerPrefs::Transaction t;
    if (!Prefs::Lifes().Has()) {
      lifes = CapOfLife;
      Prefs::Lifes().Set(lifes);
    }
    if (!Prefs::Gems().Has()) {
      Gems = FirstGems;
      Prefs::Gems().Set(Gems);
    }
    if (!Prefs::Music().Has()) Prefs::Music().Set(1);
    if (!Prefs::Sound().Has()) Prefs::Sound().Set(1);
    Prefs::Lauched().Set(1);
    t.Commit();
    // The gems are written directly here and not through StoreGems, so the retry flag has to be
    // taken from the commit.
    gemsUnstored = PlayerPrefs::Store().lastWriteFailed();
    PlayerPrefs::Save();
  }

  // The refill trusts the clock; a scene without one gets it here.
  if (!ServerTime::THIS) scene().CreateObject("ServerTime")->AddComponent<ServerTime>();
  MakeRateDialog();
  // Counted only while still 0, so a count set earlier is kept.
  if (levelsCount == 0) levelsCount = Level::LoadingManager::GetLastLevelNum();
  WireLevelController();
}

void InitScript::WireLevelController() {
  LevelEconomy& e = LevelManager::Economy;
  // The hooks live in a static structure and look up Instance on each call, so they reach the
  // current controller and do nothing when there is none.
  e.SpendLife = [](int n) {
    if (InitScript* s = Instance.get()) s->SpendLife(n);
  };
  e.AddLife = [](int n) {
    if (InitScript* s = Instance.get()) s->AddLife(n);
  };
  e.SpendBoost = [](BoostType t) {
    if (InitScript* s = Instance.get()) s->SpendBoost(t);
  };
  // A copy: a later change to this controller's own setting does not reach the level until this
  // method runs again.
  e.losingLifeEveryGame = losingLifeEveryGame;

  platform::Ref<InitScript> self(this);
  // A token of 0 means not subscribed, so a second call cannot add a second handler.
  if (mapState_ == 0)
    mapState_ = LevelManager::OnMapState.Subscribe([self] {
      if (self) self->CheckRatePrompt();
    });
  // Entering play: the clock's time becomes the exit date, when the clock has one.
  if (enterGame_ == 0)
    enterGame_ = LevelManager::OnEnterGame.Subscribe([] {
      if (ServerTime* t = ServerTime::THIS.get(); t && t->dateReceived) DateOfExit = t->Now().ToString();
    });
}

void InitScript::OnEnable() {
  platform::Ref<InitScript> self(this);
  // The map handlers last only while the controller is enabled, unlike the level controller's,
  // which stay until OnDestroy.
  if (mapSelected_ == 0)
    mapSelected_ = Map::LevelsMap::LevelSelected.Subscribe([self](platform::Component*, Map::LevelReachedEventArgs a) {
      if (self) self->OnLevelClicked(a.Number);
    });
  if (mapReached_ == 0)
    mapReached_ = Map::LevelsMap::OnLevelReached.Subscribe([self] {
      if (self) self->OnLevelReached();
    });
}

void InitScript::OnDisable() {
  Store(true);
  // The token is set to 0 as it is handed over, so a second disable does not unsubscribe again and
  // the next OnEnable can subscribe afresh.
  if (mapSelected_) Map::LevelsMap::LevelSelected.Unsubscribe(std::exchange(mapSelected_, 0));
  if (mapReached_) Map::LevelsMap::OnLevelReached.Unsubscribe(std::exchange(mapReached_, 0));
}

void InitScript::OnDestroy() {
  if (ReportLevelEnd) ReportLevelEnd();
  if (mapState_) LevelManager::OnMapState.Unsubscribe(std::exchange(mapState_, 0));
  if (enterGame_) LevelManager::OnEnterGame.Unsubscribe(std::exchange(enterGame_, 0));
  // When another controller has already taken Instance, its hooks are in place and must stay, so
  // only the current one clears them. An empty Instance counts as this one too.
  if (Instance.get() == this || !Instance) {
    Instance.reset();
    // The level goes on counting; nothing reaches a controller that is gone.
    LevelEconomy& e = LevelManager::Economy;
    e.SpendLife = nullptr;
    e.AddLife = nullptr;
    e.SpendBoost = nullptr;
  }
}

void InitScript::MakeRateDialog() {
  if (!rate) rate = economyScreens::MakeRateDialog(*this);
}

// ---------------------------------------------------------------------------------------
// Storing points

void InitScript::Store(bool always) {
  // On pause and quit a timer at 0 or below is not written and the stored value stays; on disable
  // it is written whatever it is.
  if (always || RestLifeTimer > 0) Prefs::RestLifeTimer().Set(RestLifeTimer);
  Prefs::Lifes().Set(lifes);
  // Only the stored text moves to now; the static DateOfExit that CheckPassedTime reads is not
  // changed here.
  Prefs::DateOfExit().Set(NowText());
  // Gems not in the store (a failed write, or a transaction that could not be committed)
  // are written again here.
  if (gemsUnstored || PlayerPrefs::Store().GetInt(Prefs::Gems().name) != Gems) StoreGems(Gems);
  PlayerPrefs::Save();
}

void InitScript::OnApplicationPause(bool paused) {
  // Only going into the pause stores; coming back does nothing here.
  if (paused) Store(false);
}

void InitScript::OnApplicationQuit() { Store(false); }

void InitScript::ApplicationPause(bool paused) {
  // The counters note the exit time first, as the controller then stores it.
  OnPause.Raise(paused);
  if (InitScript* s = Instance.get()) s->OnApplicationPause(paused);
}

void InitScript::ApplicationQuit() {
  // As with a pause, listeners go first and the controller stores after them. With no controller
  // only the event is raised.
  OnQuit.Raise();
  if (InitScript* s = Instance.get()) s->OnApplicationQuit();
}

// ---------------------------------------------------------------------------------------
// Gems, lives, boosters

void InitScript::AddGems(int count) {
  Gems = GemsPlus(Gems, count);
  StoreGems(Gems);
}

void InitScript::SpendGems(int count) {
  PlaySound("purchase");
  // The balance is not checked here, so the caller must compare it with the price first. The count
  // is widened before the minus because negating the lowest int would overflow.
  Gems = GemsPlus(Gems, -(long long)count);
  StoreGems(Gems);
}

void InitScript::SetGems(int count) {
  // Adding 0 sends a directly set amount through the same GemsPlus rule as a sum.
  Gems = GemsPlus(count, 0);
  StoreGems(Gems);
}

void InitScript::AddLife(int count) {
  lifes += count;
  // Lives above the cap are dropped: with a cap of 5, adding 3 to 4 leaves 5.
  if (lifes > CapOfLife) lifes = CapOfLife;
  Prefs::Lifes().Set(lifes);
  PlayerPrefs::Save();
}

void InitScript::SpendLife(int count) {
  // With the setting off the amount is 0 and the count is stored unchanged. Otherwise it stops at
  // 0: spending 2 from 1 leaves 0.
  const int amount = losingLifeEveryGame ? count : 0;
  if (lifes <= 0) return;
  lifes = std::max(0, lifes - amount);
  Prefs::Lifes().Set(lifes);
  PlayerPrefs::Save();
}

void InitScript::RestoreLifes() {
  lifes = CapOfLife;
  Prefs::Lifes().Set(lifes);
  PlayerPrefs::Save();
}

int InitScript::GetLife() {
  const InitScript* s = Instance.get();
  // Reading can also write: if the cap is now 5 and 7 lives are held, the count is cut to 5 and
  // stored. Without a controller the cap is not known and the count is returned as it is.
  if (s && lifes > s->CapOfLife) {
    lifes = s->CapOfLife;
    Prefs::Lifes().Set(lifes);
    PlayerPrefs::Save();
  }
  return lifes;
}

void InitScript::BuyBoost(BoostType boostType, int /*price: already spent by the caller*/, int count) {
  std::string key;
  if (!BoostKey(boostType, key)) return;
  const Prefs::IntKey stored = Prefs::Boost(boostType);
  // Boosters have no copy in memory, so the stored count is read, raised and written back in one
  // go.
  stored.Set(stored.Get() + count);
  PlayerPrefs::Save();
}

void InitScript::SpendBoost(BoostType boostType) {
  std::string key;
  if (!BoostKey(boostType, key)) return;
  const Prefs::IntKey stored = Prefs::Boost(boostType);
  stored.Set(stored.Get() - 1);
  PlayerPrefs::Save();
}

int InitScript::GetBoost(BoostType boostType) {
  // A kind without a count gives 0, and without the warning that BoostKey would log, since asking
  // is not a mistake worth noting.
  if (boostType == BoostType::None || static_cast<size_t>(boostType) >= Names(BoostType{}).size()) return 0;
  return Prefs::Boost(boostType).Get();
}

// ---------------------------------------------------------------------------------------
// Stars, scores, give-ups

std::string InitScript::GetLevelKey(int number) { return Prefs::LevelStars(number).name; }
std::string InitScript::GetScoreKey(int number) { return Prefs::LevelScore(number).name; }
std::string InitScript::GetFailedTimesKey(int number) { return Prefs::FailedTimes(number).name; }

void InitScript::SaveLevelStarsCount(int level, int starsCount) {
  platform::Log::Info("Stars count {} of level {} saved.", starsCount, level);
  // Replaces the stored count even when the new one is lower, so a caller that wants the best
  // result must compare first.
  Prefs::LevelStars(level).Set(starsCount);
}

void InitScript::StoreSwitch(const Prefs::IntKey& key, bool on) {
  key.Set(on ? 1 : 0);
  PlayerPrefs::Save();
}

void InitScript::AddFailedTime(int level) {
  const Prefs::IntKey key = Prefs::FailedTimes(level);
  // The first give-up is stored as 1 without reading the key's default.
  key.Set(key.Has() ? key.Get() + 1 : 1);
  PlayerPrefs::Save();
}

// ---------------------------------------------------------------------------------------
// Purchases and rewarded videos

bool InitScript::ProductOf(int gems, std::string& productId, std::string& price) {
  // On false the two outputs are left untouched.
  for (const Product& p : kProducts)
    if (p.gems == gems) {
      productId = p.id;
      price = p.price;
      return true;
    }
  return false;
}

void InitScript::PurchaseSucceded() {
  PlaySound("purchase");
  // The amount is copied because the static member is cleared before the product is looked up. The
  // gems come first, so an unknown product or a failed report does not hold them back, and a
  // second call with nothing waiting adds 0.
  const int g = waitedPurchaseGems;
  AddGems(g);
  waitedPurchaseGems = 0;
  std::string product, price;
  if (!ProductOf(g, product, price)) {
    platform::Log::Warn("没有此类产品！");
    return;
  }
  // With no reporter set there is nothing to warn about; the warning is for a reporter that
  // returns false.
  if (ReportPurchase && !ReportPurchase(product, price)) platform::Log::Warn("无法连接网络");
}

void InitScript::ShowReward() {
  using Localization::TextId;
  using Localization::Tr;
  // The content goes out through the event before the reward window is shown, so a listener can
  // fill it first.
  auto icon = [](RewardIconInfo info) {
    OnRewardIcon.Raise(info);
    ES::Show(ES::Menu::Reward, true);
  };
  // `currentReward` has to be set before the video ends, as it alone decides what is paid.
  switch (currentReward) {
    case RewardsType::GetLifes:
      icon({RewardsType::GetLifes, "life", Tr(TextId::GotLife), Tr(TextId::OneLifeMore)});
      AddLife(1);
      ES::Show(ES::Menu::LifeShop, false);
      break;
    case RewardsType::GetGems:
      icon({RewardsType::GetGems, "gem", Tr(TextId::GotGems), Tr(TextId::MoreGems, rewardedGems)});
      AddGems(rewardedGems);
      ES::Show(ES::Menu::GemsShop, false);
      break;
    case RewardsType::GetGoOn: {
      icon({RewardsType::GetGoOn, "", Tr(TextId::GoOnPlaying), {}});
      // The failed level continues as the pre-failed menu's "Continue" does, without its price.
      LevelManager* lm = LevelManager::THIS.get();
      if (!lm || !lm->levelData) {
        platform::Log::Warn("InitScript: a go-on reward with no level being played");
        break;
      }
      // The limit counts moves or seconds depending on the level, so the matching bonus is added.
      // It is raised before the state returns to Playing, so play resumes with something left to
      // use.
      lm->levelData->limit += lm->levelData->limitType == LIMIT::MOVES ? lm->ExtraFailedMoves : lm->ExtraFailedSecs;
      ES::Show(ES::Menu::PreFailed, false);
      lm->gameStatus(GameState::Playing);
      break;
    }
    case RewardsType::GetDailyX10:
      // The daily reward window answers this with a tenfold claim and shows the reward itself, so
      // no icon is raised here.
      OnDailyX10.Raise();
      break;
    case RewardsType::GetRewardX2:
      OnRewardX2.Raise();
      break;
  }
}

void InitScript::RewardFailedDo() {
  LevelManager* lm = LevelManager::THIS.get();
  // In any other state there is no choice waiting for the player, and the call only logs.
  if (lm && lm->gameStatus() == GameState::PreFailed) {
    // Closing the pre-failed menu is giving up (its "Close" button); hiding it alone would
    // leave the level waiting for a choice the player can no longer make.
    if (!ES::PressPreFailedClose()) ES::Show(ES::Menu::PreFailed, false);
  }
  platform::Log::Info("i got failed at LEVEL {}", lm ? lm->currentLevel : openLevel);
}

// ---------------------------------------------------------------------------------------
// Rate dialog, level start, map

void InitScript::ShowRate() {
  // The dialog is built again if the earlier one is gone.
  if (!rate) MakeRateDialog();
  if (rate) rate->SetActive(true);
}

void InitScript::CheckRatePrompt() {
  const int n = LevelManager::passLevelCounter;
  // With ShowRateEvery at 3 the prompt comes after 3, 6 and 9 passed levels until Rated is set.
  // The test for at least 1 must come before the modulo, which would otherwise divide by 0, and a
  // counter of 0 is ruled out because 0 % 3 is also 0.
  if (n >= 1 && ShowRateEvery >= 1 && n % ShowRateEvery == 0 && Prefs::Rated().Get() == 0) ShowRate();
}

void InitScript::RateNow() {
  // Stored before the page opens, so the prompt stays away even if the player does not return to
  // the game.
  Prefs::Rated().Set(1);
  PlayerPrefs::Save();
  if (OpenURL && !RateURL.empty())
    OpenURL(RateURL);
  else
    platform::Log::Info("InitScript: rate page '{}'", RateURL);
  if (rate) rate->SetActive(false);
}

bool InitScript::OpenMenuPlay(int num) {
  // The number is stored before the controller is looked up, so after a false result the
  // preference already holds `num` while `openLevel` keeps its old value.
  Prefs::OpenLevel().Set(num);
  PlayerPrefs::Save();
  LevelManager* lm = LevelManager::THIS.get();
  if (!lm) {
    platform::Log::Warn("InitScript: level {} cannot open: there is no level controller", num);
    return false;
  }
  lm->MenuPlayEvent();
  lm->LoadLevel();
  openLevel = num;
  // Cleared so that the next OnLevelReached does not open a level by itself again.
  openNextLevel = false;
  ES::Show(ES::Menu::LevelStart, true);
  return true;
}

void InitScript::OnLevelClicked(int number, bool replay) {
  // A replay skips the pointer test, but an open level start or shop still blocks it below.
  if (!replay && Map::LevelsMap::PointerOverUi && Map::LevelsMap::PointerOverUi()) return;
  if (ES::IsShown(ES::Menu::LevelStart) || ES::IsShown(ES::Menu::GemsShop) || ES::IsShown(ES::Menu::LifeShop))
    return;
  PlaySound("click");
  OpenMenuPlay(number);
}

void InitScript::OnLevelReached() {
  const int n = Prefs::OpenLevel().Get();
  // After the last level the stored number can be one too high: with 50 levels, 51 opens nothing.
  if (openNextLevel && n <= levelsCount) OpenMenuPlay(n);
}

// ---------------------------------------------------------------------------------------
// Life refill

std::string InitScript::NowText() {
  // Both clocks are turned into text by the same ToString, so DateOfExit parses whichever of them
  // gave it.
  if (ServerTime* t = ServerTime::THIS.get(); t && t->dateReceived) return t->Now().ToString();
  return ServerTime::LocalNow().ToString();
}

// False means that the time away has refilled all lives and the timer is cleared; true means that
// the timer goes on.
bool InitScript::CheckPassedTime() {
  if (DateOfExit.empty() || DateOfExit == DateTime::MinValue().ToString()) DateOfExit = NowText();
  const auto exit = DateTime::Parse(DateOfExit);
  const auto now = DateTime::Parse(NowText());
  int64_t passed = 0;
  if (exit && now) {
    passed = DateTime::SecondsBetween(*exit, *now);
  } else {
    platform::Log::Warn("InitScript: the exit time '{}' is not a date-time; counting from now", DateOfExit);
    // With an unreadable date `passed` stays 0, and the new date gives the next call something it
    // can parse.
    DateOfExit = NowText();
  }
  // Time for all missing lives must be exceeded, not just met: with a period of 960, a cap of 5
  // and 3 lives, 1920 seconds are not enough and 1921 are.
  if (static_cast<double>(passed) > static_cast<double>(RefillPeriod()) * (CapOfLife - lifes)) {
    RestoreLifes();
    RestLifeTimer = 0;
    return false;
  }
  // A tick of 0 takes no time off; it starts a timer that had run out and pays a life that is due.
  TimeCount(0);
  return true;
}

void InitScript::TimeCount(float tick) {
  // A timer that has run out starts from a full period before the tick is taken off.
  if (RestLifeTimer <= 0) ResetTimer();
  RestLifeTimer -= tick;
  // A life comes once 1 second or less remains: 1.5 less a tick of 0.6 leaves 0.9, so a life is
  // added and the timer restarts. One call adds at most one life, however long the tick. At full
  // lives the timer runs down and starts over.
  if (RestLifeTimer <= 1 && lifes < CapOfLife) {
    AddLife(1);
    ResetTimer();
  }
}

// Changes the value in memory only; Store writes it to the preferences.
void InitScript::ResetTimer() { RestLifeTimer = RefillPeriod(); }

}  // namespace Quillet::Scripts::Core

