/*
 * Ties each preference name to one type and one default, so reads of an absent key agree
 * everywhere. The factory functions only build small key objects; the store is touched when Get,
 * Set, Has or Delete passes the name to PlayerPrefs. Changing a name leaves values saved under the
 * old one unread.
 */
#include "level/PrefKeys.h"

#include "platform/PlayerPrefs.h"

#include <cstdlib>

namespace Quillet::Scripts::Prefs {

using platform::PlayerPrefs;

int IntKey::Get() const { return PlayerPrefs::GetInt(name, def); }
void IntKey::Set(int value) const { PlayerPrefs::SetInt(name, value); }
bool IntKey::Has() const { return PlayerPrefs::HasKey(name); }
void IntKey::Delete() const { PlayerPrefs::DeleteKey(name); }
float FloatKey::Get() const { return PlayerPrefs::GetFloat(name, def); }
void FloatKey::Set(float value) const { PlayerPrefs::SetFloat(name, value); }
std::string StringKey::Get() const { return PlayerPrefs::GetString(name, def); }
void StringKey::Set(const std::string& value) const { PlayerPrefs::SetString(name, value); }

IntKey Gems() { return {"Gems", 0}; }
IntKey Lifes() { return {"Lifes", 0}; }
FloatKey RestLifeTimer() { return {"RestLifeTimer", 0}; }
StringKey DateOfExit() { return {"DateOfExit", ""}; }
IntKey Lauched() { return {"Lauched", 0}; }
// The key is whatever ToString returns, so changing that text for a kind detaches the counts
// already saved.
IntKey Boost(BoostType type) { return {ToString(type), 0}; }
IntKey Music() { return {"Music", 1}; }
IntKey Sound() { return {"Sound", 1}; }
IntKey Rated() { return {"Rated", 0}; }
IntKey OpenLevel() { return {"OpenLevel", 0}; }
IntKey OpenLevelTest() { return {"OpenLevelTest", 0}; }

// Widening to long long before abs keeps the lowest int from overflowing. The sign is added after
// padding, so only digits count towards the three.
IntKey LevelStars(int level) {
  // At least three digits, the sign in front of them: 7 -> 007, 1234 -> 1234, -7 -> -007.
  std::string digits = std::to_string(std::abs(static_cast<long long>(level)));
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return {kLevelStarsPrefix + std::string(level < 0 ? "-" : "") + digits + kLevelStarsSuffix, 0};
}

// The number is not padded here: level 7 gives "Score7", although its stars key contains "007".
IntKey LevelScore(int level) { return {kLevelScorePrefix + std::to_string(level), 0}; }
IntKey FailedTimes(int level) { return {kFailedTimesPrefix + std::to_string(level), 0}; }
IntKey Spinned() { return {"Spinned", 0}; }
StringKey Spin() { return {"Spin", ""}; }
// The default of -1 keeps an absent key distinct from a stored day 0.
IntKey LatestDay() { return {"LatestDay", -1}; }
StringKey DateReward() { return {"DateReward", ""}; }

}  // namespace Quillet::Scripts::Prefs
