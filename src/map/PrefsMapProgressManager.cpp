#include "map/PrefsMapProgressManager.h"

#include "platform/PlayerPrefs.h"

#include <cstdio>

namespace Quillet::Scripts::Map {

std::string PrefsMapProgressManager::GetLevelKey(int number) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "Level.%03d.StarsCount", number);
  return buf;
}

int PrefsMapProgressManager::LoadLevelStarsCount(int level) { return platform::PlayerPrefs::GetInt(GetLevelKey(level), 0); }

void PrefsMapProgressManager::SaveLevelStarsCount(int level, int starsCount) {
  platform::PlayerPrefs::SetInt(GetLevelKey(level), starsCount);
}

void PrefsMapProgressManager::ClearLevelProgress(int level) { platform::PlayerPrefs::DeleteKey(GetLevelKey(level)); }

}  // namespace Quillet::Scripts::Map
