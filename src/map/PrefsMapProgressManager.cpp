/*
 * Reads, writes and deletes a level's star count through Prefs::LevelStars, which every method
 * looks up by level number, so the class holds no state of its own.
 */
#include "map/PrefsMapProgressManager.h"

#include "level/PrefKeys.h"

namespace Quillet::Scripts::Map {

std::string PrefsMapProgressManager::GetLevelKey(int number) { return Prefs::LevelStars(number).name; }

int PrefsMapProgressManager::LoadLevelStarsCount(int level) { return Prefs::LevelStars(level).Get(); }

void PrefsMapProgressManager::SaveLevelStarsCount(int level, int starsCount) { Prefs::LevelStars(level).Set(starsCount); }

void PrefsMapProgressManager::ClearLevelProgress(int level) { Prefs::LevelStars(level).Delete(); }

}  // namespace Quillet::Scripts::Map
