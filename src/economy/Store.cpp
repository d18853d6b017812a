/*
 * Turns shop requests into gems, lives, boosters and video rewards. A gem purchase notes its
 * amount in InitScript::waitedPurchaseGems, passes the product id to the current store and waits;
 * the store's callback then leads to ProcessPurchase, which credits the noted amount. Lives and
 * boosters are paid from the gem balance at once, inside a preference transaction that is
 * committed after both the spending and the goods. A rewarded video also answers through a
 * callback, with InitScript::currentReward naming what is owed. The store and the video player sit
 * behind replaceable pointers, so callers fetch them anew for each use.
 */
#include "economy/Store.h"

#include "level/PrefKeys.h"
#include "economy/InitScript.h"
#include "economy/EconomyScreens.h"
#include "economy/StoredValues.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Render.h"
#include "platform/Template.h"
#include "localisation/Texts.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quillet::Scripts::Shop {

using Core::InitScript;
namespace ES = Core::economyScreens;

// The position in this table links the pack with its product id: InAppIDs() is built from it in
// the same order. Index 2, for example, means 1200 gems and tarn.glimmerdale.p03 in both lists.
const std::vector<GemPack>& GemPacks() {
  static const std::vector<GemPack> packs = {
      {100, "tarn.glimmerdale.p01", "0.99$"},   {450, "tarn.glimmerdale.p02", "3.99$"},
      {1200, "tarn.glimmerdale.p03", "9.99$"},  {2700, "tarn.glimmerdale.p04", "19.99$"},
      {6000, "tarn.glimmerdale.p05", "39.99$"}, {12000, "tarn.glimmerdale.p06", "69.99$"},
  };
  return packs;
}

Localization::LocalText BoostTitle(BoostType type) {
  using Localization::TextId;
  // There is no default label, so a compiler that warns about unhandled enumerators can name a
  // booster added without a title. None leaves the switch and gets an empty LocalText.
  switch (type) {
    case BoostType::ExtraMoves: return Localization::Tr(TextId::BoosterExtraMoves);
    case BoostType::Packages: return Localization::Tr(TextId::BoosterPackages);
    case BoostType::Stripes: return Localization::Tr(TextId::BoosterStripes);
    case BoostType::ExtraTime: return Localization::Tr(TextId::BoosterExtraTime);
    case BoostType::Bomb: return Localization::Tr(TextId::BoosterBomb);
    case BoostType::MulticolorCandy: return Localization::Tr(TextId::BoosterMulticolorCandy);
    case BoostType::FreeMove: return Localization::Tr(TextId::BoosterFreeMove);
    case BoostType::ExplodeArea: return Localization::Tr(TextId::BoosterExplodeArea);
    case BoostType::Marmalade: return Localization::Tr(TextId::BoosterMarmalade);
    case BoostType::None: break;
  }
  return {};
}

const std::vector<std::string>& InAppIDs() {
  // Built once from GemPacks(), so the two lists cannot differ in length or order, and one bounds
  // check serves both.
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> v;
    for (const GemPack& p : GemPacks()) v.push_back(p.productId);
    return v;
  }();
  return ids;
}

// ---------------------------------------------------------------------------------------
// The local store

void LocalStore::Buy(const std::string& productId, Completion done) {
  if (pending_) {
    platform::Log::Info("Store: purchase of '{}' replaced by '{}'", pending_->productId, productId);
    // The waiting caller hears Cancelled before its slot is reused; overwriting pending_ directly
    // would leave its callback unanswered.
    Cancel();
  }
  pending_ = Pending{productId, std::move(done)};
  // Raised after pending_ is filled, so a listener that asks for PendingProduct() finds the new
  // purchase.
  OnPending.Raise(productId);
}

bool LocalStore::Finish(Result r) {
  if (!pending_) return false;
  // The local copy owns both the id and the callback, so the id passed on stays valid even if the
  // callback stores another purchase in pending_.
  Pending p = std::move(*pending_);
  pending_.reset();  // before the callback, which may buy again
  if (p.done) p.done(p.productId, r);
  return true;
}

bool LocalStore::Confirm() { return Finish(Result::Completed); }
bool LocalStore::Cancel() { return Finish(Result::Cancelled); }

namespace {
// Returned by reference because SetStore assigns through it; the local store is made on first use,
// whichever function asks first.
std::shared_ptr<IStore>& TheStore() {
  static std::shared_ptr<IStore> store = std::make_shared<LocalStore>();
  return store;
}
std::shared_ptr<IRewardedVideo>& TheVideo() {
  static std::shared_ptr<IRewardedVideo> video = std::make_shared<LocalRewardedVideo>();
  return video;
}

void Purchase(const std::string& productId, int gems, std::function<void(bool)> done) {
  InitScript::waitedPurchaseGems = gems;
  CurrentStore().Buy(productId, [done](const std::string& id, IStore::Result r) {
    // Stays false unless the store says Completed and ProcessPurchase also knows the id, so a
    // completed purchase of another product reaches `done` as false.
    bool ok = false;
    if (r == IStore::Result::Completed) {
      ok = ProcessPurchase(id);
    } else {
      platform::Log::Info("Store: purchase of '{}' {}", id, r == IStore::Result::Cancelled ? "cancelled" : "failed");
      InitScript::waitedPurchaseGems = 0;
    }
    if (done) done(ok);
  });
}
}  // namespace

IStore& CurrentStore() { return *TheStore(); }
LocalStore* CurrentLocalStore() { return dynamic_cast<LocalStore*>(TheStore().get()); }
// The old store is released here. A reference from CurrentStore() must not be kept across this
// call unless its owner also holds the store.
void SetStore(std::shared_ptr<IStore> store) { TheStore() = store ? std::move(store) : std::make_shared<LocalStore>(); }

// ---------------------------------------------------------------------------------------
// Glue

bool ProcessPurchase(const std::string& productId) {
  const auto& ids = InAppIDs();
  if (std::find(ids.begin(), ids.end(), productId) == ids.end()) {
    platform::Log::Info("Store: purchase of '{}' acknowledged; it is not a gem pack", productId);
    return false;
  }
  platform::Log::Info("ProcessPurchase: PASS. Product: '{}'", productId);
  if (InitScript* s = InitScript::Instance.get()) {
    s->PurchaseSucceded();
  } else {
    // Paid for: the gems go to the store even with no controller to credit them.
    platform::Log::Warn("Store: no economy controller; {} gems stored directly", InitScript::waitedPurchaseGems);
    // Adds to the stored balance, since no controller exists that would have kept the static in
    // step with it. GemsPlus stops at the limit: 999999900 stored plus a pack of 450 gives
    // 999999999. The static is updated too because CanAfford reads it.
    InitScript::Gems = Core::GemsPlus(Prefs::Gems().Get(), InitScript::waitedPurchaseGems);
    Prefs::Gems().Set(InitScript::Gems);
    platform::PlayerPrefs::Save();
    InitScript::waitedPurchaseGems = 0;
  }
  return true;
}

bool BuyGemPack(int index, std::function<void(bool)> done) {
  const auto& packs = GemPacks();
  // On this path `done` is not called, so the caller has to look at the return value. True means
  // that the purchase was handed to the store, not that it has been paid.
  if (index < 0 || index >= int(packs.size())) {
    platform::Log::Warn("Store: there is no gem pack {} (the shop has {})", index, packs.size());
    return false;
  }
  Purchase(InAppIDs()[size_t(index)], packs[size_t(index)].gems, std::move(done));
  return true;
}

void BuyGems(const std::string& productId, int gems, std::function<void(bool)> done) {
  const auto& ids = InAppIDs();
  if (std::find(ids.begin(), ids.end(), productId) == ids.end()) {
    platform::Log::Warn("Store: '{}' is not on sale", productId);
    // Unlike BuyGemPack, this form has no return value, so a refusal is reported through `done`,
    // before the function returns.
    if (done) done(false);
    return;
  }
  Purchase(productId, gems, std::move(done));
}

bool CanAfford(int price) { return InitScript::Gems >= price; }

// A true answer also proves that the controller exists. BuyLives and BuyBoost rely on this when
// they use it afterwards without another null check.
bool SpendOrOpenGemShop(int price) {
  InitScript* s = InitScript::Instance.get();
  if (s && CanAfford(price)) {
    s->SpendGems(price);
    return true;
  }
  if (!s) platform::Log::Warn("Store: no economy controller to spend {} gems", price);
  ES::Show(ES::Menu::GemsShop, true);
  return false;
}

bool BuyLives(int price) {
  InitScript* s = InitScript::Instance.get();
  // Checked before any gems are spent: with 5 lives and a cap of 5 the player keeps the gems.
  // Without a controller the test is skipped, and SpendOrOpenGemShop refuses below.
  if (s && InitScript::GetLife() >= s->CapOfLife) {
    platform::Log::Info("Store: lives are full; nothing bought");
    return false;
  }
  platform::PlayerPrefs::Transaction t;  // the gems and the lives they paid for
  if (!SpendOrOpenGemShop(price)) return false;
  s->RestoreLifes();
  t.Commit();
  ES::Show(ES::Menu::LifeShop, false);
  return true;
}

bool BuyBoost(BoostType type, int price, int count) {
  if (type == BoostType::None || count <= 0) {
    platform::Log::Warn("Store: {} x{} is not a booster to buy", ToString(type), count);
    return false;
  }
  // Read before the purchase for comparison afterwards. With 3 held and 2 bought, a count of 5
  // means success; any other count returns the price. The inner block ends the transaction before
  // that second reading.
  const int before = InitScript::GetBoost(type);
  {
    // The gems and the booster they paid for are stored together.
    platform::PlayerPrefs::Transaction t;
    if (!SpendOrOpenGemShop(price)) return false;
    InitScript::Instance->BuyBoost(type, price, count);
    t.Commit();
  }
  if (InitScript::GetBoost(type) != before + count) {
    // The booster could not be stored (disk full): the gems go back.
    platform::Log::Warn("Store: {} x{} could not be stored; {} gems given back", ToString(type), count, price);
    InitScript::Instance->AddGems(price);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Rewarded videos

void VideoPlaceholder::Start() { StartRoutine(Play(), "VideoPlaceholder.Play"); }

platform::Routine VideoPlaceholder::Play() {
  // The component can be destroyed while the routine waits, so this reference is tested after each
  // wait before a member is touched.
  platform::Ref<VideoPlaceholder> self(this);
  float left = duration;
  while (left > 0) {
    if (auto* label = gameObject().GetComponentInChildren<platform::TextLabel>())
      Localization::Show(*label, Localization::Tr(Localization::TextId::VideoSecondsLeft, int(std::ceil(left))));
    // The last step may be shorter than a second. A duration of 2.5 waits 1, 1 and 0.5 seconds
    // while the label shows 3, 2 and 1; a duration of zero finishes as watched without waiting.
    const float step = std::min(1.f, left);
    co_await platform::Seconds{step};
    if (!self) co_return;
    left -= step;
  }
  Finish(true);
}

void VideoPlaceholder::Finish(bool watched) {
  if (finished_) return;
  finished_ = true;
  // The callback is taken out and finished_ set before Destroy, so that OnDestroy cannot report
  // the same video again as unwatched. It is called last, from a local copy that does not depend
  // on the component.
  auto d = std::move(done);
  done = nullptr;
  platform::Destroy(&gameObject());
  if (d) d(watched);
}

void VideoPlaceholder::OnDestroy() {
  if (finished_) return;
  finished_ = true;
  auto d = std::move(done);
  done = nullptr;
  if (d) d(false);
}

bool LocalRewardedVideo::Show(RewardsType reward, Done done) {
  if (IsPlaying()) {
    platform::Log::Warn("Rewarded video: one is playing already");
    return false;
  }
  // The screen wants its close handler before the component exists. Handler and function therefore
  // share this holder, which starts empty and is filled below; a press before that does nothing.
  auto placeholder = std::make_shared<platform::Ref<VideoPlaceholder>>();
  platform::GameObject* go = ES::MakeVideoScreen([placeholder] {
    if (*placeholder) (*placeholder)->Finish(false);
  });
  auto* p = go->AddComponent<VideoPlaceholder>();
  // Play copies the duration when it begins, so it has to be set before Start runs.
  p->duration = duration;
  p->done = std::move(done);
  *placeholder = platform::Ref<VideoPlaceholder>(p);
  playing_ = p;
  platform::Log::Info("Rewarded video: playing a placeholder for {} ({} s)", ToString(reward), duration);
  return true;
}

// No flag needs resetting: the reference becomes empty once the placeholder is gone, however the
// video ended.
bool LocalRewardedVideo::IsPlaying() const { return bool(playing_); }

bool LocalRewardedVideo::Cancel() {
  VideoPlaceholder* p = playing_.get();
  if (!p) return false;
  p->Finish(false);
  return true;
}

platform::GameObject* LocalRewardedVideo::placeholder() const {
  VideoPlaceholder* p = playing_.get();
  return p ? &p->gameObject() : nullptr;
}

IRewardedVideo& CurrentRewardedVideo() { return *TheVideo(); }
LocalRewardedVideo* CurrentLocalRewardedVideo() { return dynamic_cast<LocalRewardedVideo*>(TheVideo().get()); }
void SetRewardedVideo(std::shared_ptr<IRewardedVideo> video) {
  TheVideo() = video ? std::move(video) : std::make_shared<LocalRewardedVideo>();
}

bool ShowRewardedVideo(RewardsType reward) {
  InitScript* s = InitScript::Instance.get();
  if (!s) {
    platform::Log::Warn("Rewarded video: no economy controller to grant {}", ToString(reward));
    return false;
  }
  s->currentReward = reward;
  return CurrentRewardedVideo().Show(reward, [reward](bool watched) {
    // Looked up again because the controller may have been destroyed during the video; a captured
    // `s` could then dangle. Without a controller the result is dropped.
    InitScript* c = InitScript::Instance.get();
    if (!c) return;
    c->currentReward = reward;  // what this video was for, whatever was asked meanwhile
    if (watched)
      c->ShowReward();
    else
      c->RewardFailedDo();
  });
}

}  // namespace Quillet::Scripts::Shop
