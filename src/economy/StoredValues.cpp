#include "economy/StoredValues.h"

#include "economy/ServerTime.h"
#include "level/GameTypes.h"
#include "level/LevelContainer.h"
#include "level/PrefKeys.h"
#include "platform/PlayerPrefs.h"

#include <algorithm>
#include <climits>
#include <string>

namespace Quillet::Scripts::Core {

using platform::PlayerPrefs;
using System::DateTime;
using System::ServerTime;

namespace {
// A stored moment: a date-time, and not beyond the device clock by more than the time
// service may be (a date far ahead would hold the daily reward and the lives for ever).
bool SaneMoment(std::string_view text) {
  const auto t = DateTime::Parse(text);
  return t && DateTime::SecondsBetween(ServerTime::LocalNow(), *t) <= ServerTime::kMaxServiceOffsetSeconds;
}
}  // namespace

void CheckStoredValues(int capOfLife, float refillPeriodSeconds) {
  PlayerPrefs::CheckRange(Prefs::Gems().name, 0, kMaxGems);
  // Lives above the cap are brought down to it where they are read (GetLife).
  PlayerPrefs::CheckRange(Prefs::Lifes().name, 0, std::max(capOfLife, 1000));
  PlayerPrefs::CheckRange(Prefs::RestLifeTimer().name, 0, std::max(refillPeriodSeconds, 0.f));
  for (const Prefs::IntKey& flag : {Prefs::Lauched(), Prefs::Music(), Prefs::Sound(), Prefs::Rated()})
    PlayerPrefs::CheckRange(flag.name, 0, 1);
  PlayerPrefs::CheckRange(Prefs::OpenLevel().name, 0, Level::LevelContainer::kMaxLevel);
  for (size_t i = 0; i < Names(BoostType{}).size(); ++i)
    if (BoostType(i) != BoostType::None) PlayerPrefs::CheckRange(Prefs::Boost(BoostType(i)).name, 0, kMaxBoosters);
  PlayerPrefs::CheckRange(Prefs::kLevelStarsPrefix, Prefs::kLevelStarsSuffix, 0, 3);
  PlayerPrefs::CheckRange(Prefs::kLevelScorePrefix, "", 0, INT_MAX);
  PlayerPrefs::CheckRange(Prefs::kFailedTimesPrefix, "", 0, INT_MAX);
  PlayerPrefs::CheckRange(Prefs::LatestDay().name, -1, 6);
  PlayerPrefs::CheckRange(Prefs::Spinned().name, 0, 1000);
  for (const Prefs::StringKey& moment : {Prefs::DateOfExit(), Prefs::DateReward(), Prefs::Spin()})
    PlayerPrefs::CheckText(moment.name, SaneMoment);
}

int GemsPlus(int a, long long b) { return int(std::clamp<long long>((long long)a + b, 0, kMaxGems)); }

}  // namespace Quillet::Scripts::Core
