/*
 * Lays out the daily calendar and pays the current day's gems. CheckDaily turns the stored last
 * day and date into a streak, marks each tile by it and keeps the index of the tile to claim in
 * `currentDay`; Claim reads the amount from that tile's label, stores the day together with the
 * gems and opens the reward window. Both steps need the server's time and do nothing to the
 * calendar without it. Ok claims once, and the OnDailyX10 event leads to the tenfold claim while
 * the window is enabled.
 */
#include "economy/DailyReward.h"

#include "level/PrefKeys.h"
#include "economy/InitScript.h"
#include "economy/EconomyScreens.h"
#include "localisation/Texts.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Template.h"

#include <charconv>

namespace Quillet::Scripts::GUI {

using System::DateTime;
using System::ServerTime;

namespace {
constexpr int kDays = 7;

const ServerTime* Clock() {
  const ServerTime* t = ServerTime::THIS.get();
  return t && t->dateReceived ? t : nullptr;
}
}  // namespace

// ---- A tile ------------------------------------------------------------------------------

void DayReward::OnEnable() {
  if (platform::TextLabel* l = textday.get())
    Localization::Show(*l, Localization::Tr(Localization::TextId::DayNumber, day));
}

void DayReward::Look(const std::string& sprite, platform::Color c, bool ticked) {
  if (platform::SpriteRenderer* i = image.get()) i->sprite = sprite;
  if (platform::TextLabel* l = count.get()) l->color = c;
  if (platform::GameObject* t = check.get()) t->SetActive(ticked);
}

void DayReward::SetPassedDay() { Look(PassedDay, colorPassed, true); }
void DayReward::SetCurrentDay() { Look(CurrentDay, colorCurrent, false); }
void DayReward::SetDayAhead() { Look(AheadDay, colorAhead, false); }

int DayReward::Gems() const {
  // The label is the source of the amount: the first run of digits counts, so "x50" gives 50 and
  // "1,000" gives 1. No label, no digit or a number too large for an int gives 0.
  const platform::TextLabel* l = count.get();
  int g = 0;
  if (!l) return 0;
  const std::string& t = l->text;
  const size_t start = t.find_first_of("0123456789");
  if (start == std::string::npos) return 0;
  std::from_chars(t.data() + start, t.data() + t.size(), g);
  return g;
}

// ---- The calendar ------------------------------------------------------------------------

int DailyReward::Weekday(const DateTime& t) {
  // The remainder of a day before 1970 is negative, so 7 is added before the last modulo: day 0
  // gives 4, and day -1 gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
  const auto days = std::chrono::floor<std::chrono::days>(t.time()).time_since_epoch().count();
  // 1 January 1970 was a Thursday (4).
  return int(((days % 7) + 7 + 4) % 7);
}

int DailyReward::Streak(int latest, const DateTime& last, const DateTime& now) {
  // -1 means that no claimed day counts, which makes tile 0 the current one. An index of 6 is the
  // last of the seven tiles, so the calendar starts over after it.
  if ((Weekday(now) + 1) % 7 < Weekday(last) || latest >= kDays - 1) return -1;
  return latest;
}

bool DailyReward::OfferDue(const std::string& dateReward, const DateTime& now) {
  if (dateReward.empty()) return true;
  const auto last = DateTime::Parse(dateReward);
  if (!last) return true;   // unreadable: treated as never claimed
  if (last->IsMinValue()) return true;
  // Exactly 86400 seconds is enough. A stored date later than `now` gives a negative span, so no
  // offer is made.
  return DateTime::SecondsBetween(*last, now) >= 24 * 3600;
}

void DailyReward::OnEnable() {
  x10_ = platform::Subscription<>(Core::InitScript::OnDailyX10, [this] { OkX10(); });
  CheckDaily();
}

void DailyReward::OnDisable() { x10_.Reset(); }

void DailyReward::CheckDaily() {
  const ServerTime* clock = Clock();
  if (!clock) return;   // nothing is laid out without the clock's time
  const DateTime now = clock->Now();
  int latest = Prefs::LatestDay().Get();
  const auto stored = DateTime::Parse(Prefs::DateReward().Get());
  // Without a readable date the last claim is taken to be now, so Streak still gets two valid
  // dates.
  const DateTime last = stored ? *stored : now;
  latest = Streak(latest, last, now);
  for (int i = 0; i < int(days.size()); ++i) {
    DayReward* d = days[size_t(i)].get();
    if (!d) continue;
    // With `latest` 2, tiles 0 to 2 are passed, 3 is current and 4 to 6 are ahead; with -1, tile 0
    // is current and none is passed.
    if (i <= latest) d->SetPassedDay();
    else if (i == latest + 1) {
      d->SetCurrentDay();
      currentDay = i;
    } else d->SetDayAhead();
  }
}

void DailyReward::Claim(int times) {
  const ServerTime* clock = Clock();
  // `currentDay` is checked against the list because the tiles are set from outside and may be
  // fewer than seven or unset.
  DayReward* tile = currentDay >= 0 && size_t(currentDay) < days.size() ? days[size_t(currentDay)].get() : nullptr;
  if (!clock || !tile) {
    platform::Log::Warn("daily reward: nothing to claim ({})", clock ? "no tile" : "no clock time yet");
    return;
  }
  const int g = tile->Gems();
  {
    // The claim and its gems are stored together: killed or out of disk in between, the
    // reward is neither lost nor paid twice.
    platform::PlayerPrefs::Transaction t;
    // The index stored here is what the next CheckDaily reads as `latest`, which moves the current
    // tile on by one.
    Prefs::LatestDay().Set(currentDay);
    Prefs::DateReward().Set(clock->Now().ToString());
    if (Core::InitScript* s = Core::InitScript::Instance.get()) s->AddGems(times * g);
    t.Commit();
  }
  platform::PlayerPrefs::Save();
  using Localization::TextId;
  using Localization::Tr;
  if (platform::TextLabel* l = description.get()) Localization::Show(*l, Tr(TextId::GotGemsCount, g));
  Core::economyScreens::Show(&gameObject(), false);
  Core::RewardIconInfo info;
  info.reward = RewardsType::GetDailyX10;
  info.picture = "gem";
  info.title = times == 1 ? Tr(TextId::GotGems) : Tr(TextId::GotDailyTimesTen);
  // A tile of 50 gems shows and pays 500 when claimed ten times.
  info.text = Tr(TextId::MoreGems, times * g);
  Core::InitScript::OnRewardIcon.Raise(info);
  Core::economyScreens::Show(Core::economyScreens::Menu::Reward, true);
}

void DailyReward::Ok() { Claim(1); }
void DailyReward::OkX10() { Claim(10); }

}  // namespace Quillet::Scripts::GUI
