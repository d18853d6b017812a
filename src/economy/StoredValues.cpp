#include "economy/StoredValues.h"

#include "economy/ServerTime.h"
#include "level/GameTypes.h"
#include "level/LevelContainer.h"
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
  PlayerPrefs::CheckRange("Gems", 0, kMaxGems);
  // Lives above the cap are brought down to it where they are read (GetLife).
  PlayerPrefs::CheckRange("Lifes", 0, std::max(capOfLife, 1000));
  PlayerPrefs::CheckRange("RestLifeTimer", 0, std::max(refillPeriodSeconds, 0.f));
  for (const char* flag : {"Lauched", "Music", "Sound", "Rated"}) PlayerPrefs::CheckRange(flag, 0, 1);
  PlayerPrefs::CheckRange("OpenLevel", 0, Level::LevelContainer::kMaxLevel);
  for (size_t i = 0; i < Names(BoostType{}).size(); ++i)
    if (BoostType(i) != BoostType::None) PlayerPrefs::CheckRange(ToString(BoostType(i)), 0, kMaxBoosters);
  PlayerPrefs::CheckRange("Level.", ".StarsCount", 0, 3);
  PlayerPrefs::CheckRange("Score", "", 0, INT_MAX);
  PlayerPrefs::CheckRange("FailedTimes", "", 0, INT_MAX);
  PlayerPrefs::CheckRange("LatestDay", -1, 6);
  PlayerPrefs::CheckRange("Spinned", 0, 1000);
  for (const char* moment : {"DateOfExit", "DateReward", "Spin"}) PlayerPrefs::CheckText(moment, SaneMoment);
}

int GemsPlus(int a, long long b) { return int(std::clamp<long long>((long long)a + b, 0, kMaxGems)); }

}  // namespace Quillet::Scripts::Core
