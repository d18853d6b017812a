/*
 * Runs the wheel window and the map button that opens it. A spin is a coroutine: it counts itself
 * in the "Spinned" preference, sets `spin` and then `stopspin`, which FixedUpdate reads to drive
 * or slow the body, and at the end pays the slot that CheckSpin finds. OnSpin then tells the map
 * button, which stores the time and decides whether it stays visible. The two sides share the
 * event, the two preferences and the length of `spinPrice`, so the count must be stored before
 * OnSpin is raised.
 */
#include "economy/BonusWheel.h"

#include "level/PrefKeys.h"
#include "economy/InitScript.h"
#include "turn/LevelManager.h"
#include "economy/EconomyScreens.h"
#include "economy/Store.h"
#include "localisation/Texts.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Template.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>

namespace Quillet::Scripts::GUI::BonusSpin {

using System::DateTime;
using System::ServerTime;

platform::Event<> BonusSpins::OnSpin;

namespace {
const ServerTime* Clock() {
  // Null until the server date has arrived, so callers test one pointer for both a missing clock
  // and a clock without a time.
  const ServerTime* t = ServerTime::THIS.get();
  return t && t->dateReceived ? t : nullptr;
}
// A stored count above the number of prices reads as that number, which CheckSpin takes as used
// up; a negative one reads as 0.
int Spinned(size_t prices) { return std::clamp(Prefs::Spinned().Get(), 0, int(prices)); }
}  // namespace

void RewardWheel::Configure(platform::Settings& s) {
  std::string t;
  if (s.Read("type", t) && !Parse(t, type)) s.Fail("type", "not one of " + NameList<BoostType>());
  s.Read("count", count);
  s.Read("description", description);
}

void Tongue::Configure(platform::Settings& s) { s.Read("clip", clip); }

void Tongue::Click() {
  if (platform::SoundBase* sounds = platform::SoundBase::Instance.get()) sounds->PlayOneShot(clip, 1.f);
}

// ---- The wheel window --------------------------------------------------------------------

std::string BonusSpins::FreeText() { return Localization::Tr(Localization::TextId::FreeSpin).text; }

// The stored count is the index of the next price, held at the last entry: with {0, 10, 20},
// counts 0, 1, 2 and 5 give 0, 10, 20 and 20. At count 0 the result is 0 whatever the first entry
// holds.
int BonusSpins::NextPrice() const {
  if (spinPrice.empty()) return 0;
  const int a = std::clamp(Prefs::Spinned().Get(), 0, int(spinPrice.size()) - 1);
  return a < 1 ? 0 : spinPrice[size_t(a)];
}

void BonusSpins::OnEnable() {
  if (platform::GameObject* b = spinButton.get()) b->SetActive(true);
  if (platform::GameObject* c = closeButton.get()) c->SetActive(true);
  // A flag left set from an earlier showing would make BuyStartSpin and StartSpin return at once.
  spin = stopspin = false;
  const int price = NextPrice();
  if (platform::TextLabel* l = priceButton.get()) {
    if (price < 1) Localization::Show(*l, Localization::Tr(Localization::TextId::FreeSpin));
    else l->SetText(std::to_string(price));
  }
  if (platform::GameObject* g = coins.get()) g->SetActive(price >= 1);
}

void BonusSpins::FixedUpdate() {
  platform::Rigidbody2D* body = rb.get();
  if (!body) return;
  // A peg passing the pointer: one click for each (at most one a step, however fast).
  if (pegs > 0 && (spin || stopspin)) {
    // With 8 pegs a sector is 45 degrees, so a rotation of -50 falls in sector -2. Floor keeps the
    // sectors equally wide on both sides of 0, where a plain cast would merge -1 and 0 into one.
    const int peg = int(std::floor(body->rotation() * float(pegs) / 360.f));
    if (peg != lastPeg_) {
      lastPeg_ = peg;
      if (Tongue* t = tongue.get()) t->Click();
    }
  }
  // Set again on each step, so drag cannot slow the wheel while `spin` holds. After the release a
  // negative speed is raised towards 0 and capped there, so the added step time cannot turn the
  // wheel the other way.
  if (spin) body->angularVelocity = velocity;
  // Released: the body's angular drag slows it; the step time is added on top.
  else if (stopspin && body->angularVelocity < 0)
    body->angularVelocity = std::min(0.f, body->angularVelocity + platform::Time::fixedDeltaTime());
}

void BonusSpins::BuyStartSpin() {
  if (spin || stopspin) return;
  if (platform::GameObject* b = spinButton.get()) b->SetActive(false);
  const int price = NextPrice();
  if (price >= 1) {
    Core::InitScript* s = Core::InitScript::Instance.get();
    // SpendGems does not look at the balance, so it is checked here; the button hidden above comes
    // back because no spin follows.
    if (!s || Core::InitScript::Gems < price) {
      if (platform::GameObject* b = spinButton.get()) b->SetActive(true);
      Core::economyScreens::Show(Core::economyScreens::Menu::GemsShop, true);
      return;
    }
    // The price and the spin it paid for are stored together (the spin counts itself as
    // it starts, before its first wait).
    platform::PlayerPrefs::Transaction t;
    s->SpendGems(price);
    StartSpin();
    t.Commit();
    return;
  }
  StartSpin();
}

void BonusSpins::StartSpin() {
  if (spin || stopspin) return;
  StartRoutine(SpinCor(), "Spin");
}

platform::Routine BonusSpins::SpinCor() {
  // The window can be destroyed during a wait, so this reference is tested after each one before a
  // member is touched.
  platform::Ref<BonusSpins> self(this);
  if (platform::GameObject* c = closeButton.get()) c->SetActive(false);
  Prefs::Spinned().Set(Prefs::Spinned().Get() + 1);
  platform::PlayerPrefs::Save();
  if (platform::GameObject* w = wheel.get()) {
    rb = w->GetComponent<platform::Rigidbody2D>();
    if (!rb) {
      rb = w->AddComponent<platform::Rigidbody2D>();
      rb->angularDrag = 2.f;   // about three seconds to come to rest from full speed
    }
  }
  spin = true;
  if (platform::Rigidbody2D* body = rb.get()) body->angularVelocity = velocity;
  // With the default `stoptime` the drive lasts between 3 and 5 seconds, which varies where the
  // wheel stops.
  co_await platform::Seconds{stoptime + platform::Random::Range(0.f, 2.f)};
  if (!self) co_return;
  spin = false;
  stopspin = true;
  co_await platform::Seconds{3.f};
  if (!self) co_return;
  stopspin = false;
  // The prize is paid first; only then does OnSpin let the map button stamp the time, and the
  // wheel window is hidden last.
  CheckSpin();
  OnSpin.Raise();
  Core::economyScreens::Show(&gameObject(), false);
}

RewardWheel* BonusSpins::CheckSpin() {
  std::vector<RewardWheel*> slots;
  for (auto& b : boosts)
    if (b) slots.push_back(b.get());
  if (slots.empty()) return nullptr;
  // Highest x first, then (stably) highest y first: the top slot, ties to the right.
  std::stable_sort(slots.begin(), slots.end(),
                   [](auto* a, auto* b) { return a->transform().position().x > b->transform().position().x; });
  // The later sort decides and the earlier one only breaks exact ties: slots at (2,5), (0,3) and
  // (-1,5) end as (2,5), (-1,5), (0,3), so (2,5) wins.
  std::stable_sort(slots.begin(), slots.end(),
                   [](auto* a, auto* b) { return a->transform().position().y > b->transform().position().y; });
  RewardWheel* won = slots.front();
  if (Core::InitScript* s = Core::InitScript::Instance.get()) {
    if (won->type == BoostType::None) s->AddGems(won->count);
    else s->BuyBoost(won->type, 0, won->count);
  }
  Core::RewardIconInfo info;
  info.reward = RewardsType::GetGems;
  info.picture = won->type == BoostType::None ? "gem" : std::string("booster_") + ToString(won->type);
  using Localization::TextId;
  info.title = Localization::Tr(won->type == BoostType::None ? TextId::GotGems : TextId::GotBooster);
  info.text = won->type == BoostType::None ? Localization::Tr(TextId::MoreGems, won->count) : Shop::BoostTitle(won->type);
  Core::InitScript::OnRewardIcon.Raise(info);
  Core::economyScreens::Show(Core::economyScreens::Menu::Reward, true);
  return won;
}

// ---- The map's button --------------------------------------------------------------------

void BonusSpinButton::Start() {
  spun_ = platform::Subscription<>(BonusSpins::OnSpin, [this] { OnSpin(); });
  // Without a server time yet, the first check waits for the event that announces it.
  if (Clock()) CheckSpin();
  else date_ = platform::Subscription<>(ServerTime::OnDateReceived, [this] { CheckSpin(); });
}

void BonusSpinButton::OnDestroy() {
  date_.Reset();
  spun_.Reset();
}

void BonusSpinButton::OnClick() {
  if (platform::GameObject* w = spin.get()) Core::economyScreens::Show(w, true);
}

void BonusSpinButton::OnSpin() {
  // The time must be stored before the check, which compares it with the clock to decide whether
  // the button hides.
  SetDate();
  CheckSpin();
}

void BonusSpinButton::SetDate() {
  if (const ServerTime* c = Clock()) Prefs::Spin().Set(c->Now().ToString());
  platform::PlayerPrefs::Save();
}

void BonusSpinButton::CheckSpin() {
  const BonusSpins* wheelWindow = spin ? spin->GetComponent<BonusSpins>() : nullptr;
  const size_t prices = wheelWindow ? wheelWindow->spinPrice.size() : size_t(allowance);
  const std::string s = Prefs::Spin().Get();
  const auto t = DateTime::Parse(s);
  const ServerTime* clock = Clock();
  bool show = true;
  // With no stored time, an unreadable one or no clock, the button stays visible and the count is
  // left alone.
  if (!s.empty() && t && !t->IsMinValue() && clock) {
    const int n = Spinned(prices);
    // Hours run from the latest spin, as each one stores a new time. With 3 prices, 3 spins and 5
    // hours passed the button hides; with 2 spins it stays; from 24 hours on the count returns to
    // 0 and the next spin is free.
    const double hours = double(DateTime::SecondsBetween(*t, clock->Now())) / 3600.0;
    if (hours < 24 && n >= int(prices)) show = false;
    else if (hours >= 24) Prefs::Spinned().Set(0);
  }
  for (platform::GameObject* c : gameObject().transform().children()) c->SetActive(show);
}

}  // namespace Quillet::Scripts::GUI::BonusSpin
