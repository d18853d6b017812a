// The game killed while it stores the player's values: a child process buys boosters,
// claims the daily reward and stores won levels, round after round, through the game's
// own operations, and is killed with SIGKILL (at its n-th durable write, then at random
// moments). After each kill the file must pass its integrity check, and every group of
// values that belong together must be all old or all new: the state is exactly the one
// after some whole number of groups.
//
// GD_CRASH_ROUNDS sets the number of random kills (the long run: 1000).
#include "economy/EconomyFixture.h"
#include "economy/DailyReward.h"
#include "economy/StoredValues.h"
#include "level/PrefKeys.h"

#include <sqlite3.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace economy_test {
namespace {

using Quillet::Scripts::GUI::DailyReward;
using Quillet::Scripts::GUI::DayReward;

constexpr int kStartGems = 1000;
constexpr int kBombPrice = 7;
constexpr int kGroups = 3;  // a booster bought, a day claimed, a level won

int DayGems(int day) { return 5 * (day + 1); }
int LevelOf(int round) { return 1 + round % 5; }
int StarsOf(int round) { return 1 + round % 3; }
int ScoreOf(int round) { return 100 * round; }

// What the tracked keys hold after `groups` whole groups from the start.
struct State {
  int gems = kStartGems, bombs = 0, latestDay = -1;
  std::map<int, std::pair<int, int>> levels;  // stars, score
  bool operator==(const State&) const = default;
};
State After(int groups) {
  State s;
  for (int g = 0; g < groups; ++g) {
    const int round = g / kGroups;
    switch (g % kGroups) {
      case 0: s.gems -= kBombPrice, s.bombs += 1; break;
      case 1: s.gems += DayGems(round % 7), s.latestDay = round % 7; break;
      default: {
        auto& [stars, score] = s.levels[LevelOf(round)];
        stars = std::max(stars, StarsOf(round));
        score = std::max(score, ScoreOf(round));
      }
    }
  }
  return s;
}
State Read() {
  State s;
  s.gems = PlayerPrefs::GetInt("Gems");
  s.bombs = PlayerPrefs::GetInt("Bomb");
  s.latestDay = PlayerPrefs::GetInt("LatestDay", -1);
  for (int l = 1; l <= 5; ++l)
    if (PlayerPrefs::HasKey(Quillet::Scripts::Prefs::LevelStars(l).name))
      s.levels[l] = {PlayerPrefs::GetInt(Quillet::Scripts::Prefs::LevelStars(l).name), PlayerPrefs::GetInt(Quillet::Scripts::Prefs::LevelScore(l).name)};
  return s;
}

// The child: the game's operations, round after round, until killed. Reports each group done.
[[noreturn]] void Play(const std::filesystem::path& file, int firstGroup, int killAtWrite, int reportFd) {
  EconomyWorld w(false);
  PlayerPrefs::Open(file);
  if (!PlayerPrefs::HasKey("Lauched")) {
    PlayerPrefs::SetInt("Lauched", 1);
    PlayerPrefs::SetInt("Gems", kStartGems);
    PlayerPrefs::SetInt("Lifes", 5);
  }
  InitScript* e = w.Economy();
  (void)e;
  w.engine->RunFrames(3);  // the clock reports
  auto* daily = w.engine->scene().CreateObject("Daily")->AddComponent<DailyReward>();
  for (int d = 0; d < 7; ++d) {
    platform::GameObject* tile = w.engine->scene().CreateObject("Day" + std::to_string(d));
    auto* r = tile->AddComponent<DayReward>();
    r->day = d + 1;
    auto* label = tile->AddComponent<platform::TextLabel>();
    label->text = "x " + std::to_string(DayGems(d));
    r->count = label;
    daily->days.emplace_back(r);
  }
  int writes = 0;
  if (killAtWrite > 0)
    platform::PrefsStore::afterDurableWrite = [&] {
      if (++writes == killAtWrite) ::raise(SIGKILL);
    };
  for (int g = firstGroup;; ++g) {
    const int round = g / kGroups;
    switch (g % kGroups) {
      case 0: Quillet::Scripts::Shop::BuyBoost(BoostType::Bomb, kBombPrice, 1); break;
      case 1:
        daily->currentDay = round % 7;
        daily->Ok();
        break;
      default: LevelManager::StoreResult(LevelOf(round), StarsOf(round), ScoreOf(round));
    }
    if (write(reportFd, &g, sizeof g) != sizeof g) _exit(4);
  }
}

std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

// Kills one child; returns the number of whole groups the store holds afterwards.
int KillAndCheck(const std::filesystem::path& file, int& finished, int killAtWrite, int delayUs) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Play(file, finished, killAtWrite, fds[1]);
  }
  close(fds[1]);
  int g = 0;
  if (killAtWrite == 0) {
    if (read(fds[0], &g, sizeof g) == sizeof g) finished = std::max(finished, g + 1);
    usleep(useconds_t(delayUs));
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;
  while (read(fds[0], &g, sizeof g) == sizeof g) finished = std::max(finished, g + 1);
  close(fds[0]);

  EXPECT_EQ(IntegrityCheck(file), "ok");
  PlayerPrefs::Open(file);
  const State now = Read();
  PlayerPrefs::Close();
  // All old or all new: the last finished group, or the one under way in whole.
  for (int k = finished; k <= finished + 1; ++k)
    if (now == After(k)) {
      finished = k;
      return k;
    }
  ADD_FAILURE() << "half-written: the store matches no whole number of groups near " << finished << " (gems "
                << now.gems << ", bombs " << now.bombs << ", day " << now.latestDay << ")";
  return -1;
}

TEST(EconomyCrash, EveryGroupIsAllOldOrAllNew) {
  TempDir dir;
  const auto file = dir / "prefs.db";
  int finished = 0;
  int halfWritten = 0;
  // At each durable write of the first rounds (the start-up's writes, then every group's).
  for (int n = 1; n <= 24; ++n) {
    SCOPED_TRACE("killed at durable write " + std::to_string(n));
    std::filesystem::remove(file);
    std::filesystem::remove(dir / "prefs.db-wal");
    std::filesystem::remove(dir / "prefs.db-shm");
    finished = 0;
    if (KillAndCheck(file, finished, n, 0) < 0) ++halfWritten;
  }
  // Then at random moments, each child going on from where the last one left off.
  const char* env = std::getenv("GD_CRASH_ROUNDS");
  const int rounds = env ? std::max(1, std::atoi(env)) : 30;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delay(0, 20000);
  std::filesystem::remove(file);
  finished = 0;
  for (int k = 0; k < rounds; ++k)
    if (KillAndCheck(file, finished, 0, delay(rng)) < 0) ++halfWritten;
  EXPECT_EQ(halfWritten, 0);
  EXPECT_GT(finished, rounds) << "the children got through groups between the kills";
  std::printf("[          ] %d kills at durable writes and %d at random moments, %d groups stored, %d half-written\n", 24,
              rounds, finished, halfWritten);
}

}  // namespace
}  // namespace economy_test
