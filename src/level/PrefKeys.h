#pragma once
// Every key the game keeps in the preference store, made here once with its type and its
// default (what a read gives while the key is absent). Game code reads and writes the
// store through these and never spells a key itself.
#include "level/GameTypes.h"

#include <string>

namespace Quillet::Scripts::Prefs {

struct IntKey {
  std::string name;
  int def = 0;
  int Get() const;
  void Set(int value) const;
  bool Has() const;
  void Delete() const;
};

struct FloatKey {
  std::string name;
  float def = 0;
  float Get() const;
  void Set(float value) const;
};

struct StringKey {
  std::string name;
  std::string def;
  std::string Get() const;
  void Set(const std::string& value) const;
};

// The player's purse and lives, and the life refill timer when the game was left.
IntKey Gems();                 // "Gems", 0
IntKey Lifes();                // "Lifes", 0
FloatKey RestLifeTimer();      // "RestLifeTimer", 0 (seconds to the next life)
StringKey DateOfExit();        // "DateOfExit", "" (clock time of the last store)
IntKey Lauched();              // "Lauched", 0 (1 once the first-launch values were given)
// Boosters owned of a kind: the kind's member name ("Bomb"), 0.
IntKey Boost(BoostType type);

// Settings.
IntKey Music();                // "Music", 1
IntKey Sound();                // "Sound", 1
IntKey Rated();                // "Rated", 0 (1 after the player went to rate the game)

// Levels.
IntKey OpenLevel();            // "OpenLevel", 0 (the level to open next)
IntKey OpenLevelTest();        // "OpenLevelTest", 0 (development switch)
// The per-level keys are these around the level number (the stored values' checks go by them).
inline constexpr const char* kLevelStarsPrefix = "Level.";
inline constexpr const char* kLevelStarsSuffix = ".StarsCount";
inline constexpr const char* kLevelScorePrefix = "Score";
inline constexpr const char* kFailedTimesPrefix = "FailedTimes";
IntKey LevelStars(int level);  // "Level.007.StarsCount" (at least three digits, -7: "-007"), 0
IntKey LevelScore(int level);  // "Score7", 0
IntKey FailedTimes(int level); // "FailedTimes7", 0 (how often the level was given up)

// The bonus wheel and the daily reward.
IntKey Spinned();              // "Spinned", 0
StringKey Spin();              // "Spin", ""
IntKey LatestDay();            // "LatestDay", -1 (no day claimed yet)
StringKey DateReward();        // "DateReward", ""

}  // namespace Quillet::Scripts::Prefs
