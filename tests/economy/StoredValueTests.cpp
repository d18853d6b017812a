// Stored values read back checked: a value out of its range, of another type or not
// finite reads as its default, is logged once, and leaves every other value alone.
#include "economy/EconomyFixture.h"
#include "economy/StoredValues.h"

#include <climits>
#include <cmath>
#include <limits>

namespace economy_test {
namespace {

using Quillet::Scripts::Core::kMaxGems;

// One way to spoil the store and what the economy must hold after reading it. Cases that leave out
// timer and logged expect 0 and no range warning.
struct Damage {
  const char* what;
  std::function<void()> spoil;   // after a returning player's 5000 gems and 3 lives are stored
  int gems, lives;               // what the economy then holds
  float timer = 0;
  const char* logged = "";       // a part of the one warning; empty: nothing to say
};

TEST(StoredValues, ADamagedValueReadsAsItsDefaultAndResetsNothingElse) {
  // Limits are tried on both sides: kMaxGems is kept while one more, 1000000000, reads as 0, and a
  // timer of 960 is kept while 960.5 reads as 0. Text in a number's place also reads as 0, even
  // "5000", but without the range warning.
  const Damage cases[] = {
      {"first-launch flag missing", [] { PlayerPrefs::DeleteKey("Lauched"); }, 5000, 3},
      {"first-launch flag as text", [] { PlayerPrefs::SetString("Lauched", "yes"); }, 5000, 3},
      {"first-launch flag out of range", [] { PlayerPrefs::SetInt("Lauched", 7); }, 5000, 3, 0, "'Lauched' (7)"},
      {"gems at the cap", [] { PlayerPrefs::SetInt("Gems", kMaxGems); }, kMaxGems, 3},
      {"gems one above the cap", [] { PlayerPrefs::SetInt("Gems", kMaxGems + 1); }, 0, 3, 0, "'Gems' (1000000000)"},
      {"gems at the largest integer", [] { PlayerPrefs::SetInt("Gems", INT_MAX); }, 0, 3, 0, "'Gems' (2147483647)"},
      {"gems below zero", [] { PlayerPrefs::SetInt("Gems", -1); }, 0, 3, 0, "'Gems' (-1)"},
      {"gems as text", [] { PlayerPrefs::SetString("Gems", "5000"); }, 0, 3},
      {"lives below zero", [] { PlayerPrefs::SetInt("Lifes", -3); }, 5000, 0, 0, "'Lifes' (-3)"},
      {"lives far above the cap", [] { PlayerPrefs::SetInt("Lifes", INT_MAX); }, 5000, 0, 0, "'Lifes'"},
      {"timer at the refill period", [] { PlayerPrefs::SetFloat("RestLifeTimer", 960); }, 5000, 3, 960},
      {"timer just beyond the refill period", [] { PlayerPrefs::SetFloat("RestLifeTimer", 960.5f); }, 5000, 3, 0,
       "'RestLifeTimer'"},
      {"timer not a number", [] { PlayerPrefs::SetFloat("RestLifeTimer", std::nanf("")); }, 5000, 3, 0, "'RestLifeTimer'"},
      {"timer huge", [] { PlayerPrefs::SetFloat("RestLifeTimer", 1e30f); }, 5000, 3, 0, "'RestLifeTimer'"},
      {"exit date far ahead", [] { PlayerPrefs::SetString("DateOfExit", "9999-12-31 23:59:59"); }, 5000, 3, 0,
       "'DateOfExit' ('9999-12-31 23:59:59')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EconomyWorld w;
    w.Returning(5000, 3);
    // The order matters: Returning stores good values, spoil overwrites or deletes one, and only
    // then does Economy read them. The log capture starts after the spoiling, so it sees just the
    // reading.
    c.spoil();
    platform::LogCapture log;
    w.Economy();
    EXPECT_EQ(InitScript::Gems, c.gems);
    EXPECT_EQ(InitScript::lifes, c.lives);
    // An exact comparison is enough, as 0 and 960 are exact floats. NaN equals nothing, so this
    // also fails if a stored NaN gets through.
    EXPECT_EQ(InitScript::RestLifeTimer, c.timer);
    if (*c.logged) EXPECT_EQ(log.Count(c.logged), 1u) << "logged once";
    else EXPECT_FALSE(log.Contains("out of its range"));
    // Picks out the exit date case by its expected warning. There the default is the current clock
    // time, not an empty or zero value.
    if (std::string_view(c.logged).find("DateOfExit") != std::string_view::npos)
      EXPECT_EQ(InitScript::DateOfExit, w.now.ToString()) << "a date far ahead gives way to the clock's";
  }
}

TEST(StoredValues, GemsStopAtTheCapInsteadOfWrapping) {
  EconomyWorld w;
  // Ten below the cap, so adding 100 would overshoot by 90 and must stop at kMaxGems.
  w.Returning(kMaxGems - 10, 3);
  InitScript* e = w.Economy();
  e->AddGems(100);
  EXPECT_EQ(InitScript::Gems, kMaxGems);
  EXPECT_EQ(PlayerPrefs::GetInt("Gems"), kMaxGems);
  // 999999999 + 2147483647 does not fit in an int, so a plain sum compared with the cap afterwards
  // would overflow first. Spending INT_MAX must likewise stop at 0 rather than leave a negative
  // balance.
  e->AddGems(INT_MAX);
  EXPECT_EQ(InitScript::Gems, kMaxGems);
  e->SpendGems(INT_MAX);
  EXPECT_EQ(InitScript::Gems, 0);
}

TEST(StoredValues, ABadValueIsToldOnceHoweverOftenItIsRead) {
  EconomyWorld w;
  w.Returning(5, 3);
  w.Economy();
  // Nine stars are out of range and three are not; the good neighbour is read in the same loop to
  // show that it is unaffected.
  PlayerPrefs::SetInt("Level.004.StarsCount", 9);
  PlayerPrefs::SetInt("Level.005.StarsCount", 3);
  platform::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PlayerPrefs::GetInt("Level.004.StarsCount"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Level.005.StarsCount"), 3);
  }
  EXPECT_EQ(log.Count("'Level.004.StarsCount' (9)"), 1u);
  // PlayerPrefs::GetInt checks the range, while the store beneath it returns the raw number.
  // Reading a bad value therefore replaces only the answer, not the record.
  EXPECT_EQ(PlayerPrefs::Store().GetInt("Level.004.StarsCount"), 9) << "the stored value is left as it is";
}

}  // namespace
}  // namespace economy_test
