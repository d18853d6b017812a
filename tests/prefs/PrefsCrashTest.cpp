// The game killed at any moment while it writes: the file stays sound and every key holds the
// value of the last round of writes that had finished, or of the round that was under way.
//
// A child process (fork) writes rounds: each round sets all keys to the round number, some by
// single Sets and some in transactions (one with a nested part). After each finished round it
// reports the number through a pipe. The parent kills it with SIGKILL at a random moment,
// checks the file, and starts the next child where the last one left off.
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "prefs/PrefsTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using platform::PrefsStore;
using prefs_test::TempDir;

namespace {

constexpr int kKeys = 48;
// Keys [0, kFirstTxn) are set one by one; [kFirstTxn, kSecondTxn) in one transaction;
// [kSecondTxn, kKeys) in another, whose keys from kNested on are in a nested transaction.
constexpr int kFirstTxn = 16, kSecondTxn = 32, kNested = 40;
constexpr int kKills = 40;

std::string Key(int i) { return "Crash." + std::to_string(i); }

// Each key keeps one type; strings are long enough to spread over pages.
std::string StringFor(int i, int round) {
  return "round " + std::to_string(round) + " " + std::string(150 + i, char('a' + (round + i) % 26));
}

void WriteKey(PrefsStore& s, int i, int round) {
  switch (i % 3) {
    case 0: s.SetInt(Key(i), round); break;
    case 1: s.SetFloat(Key(i), float(round)); break;
    default: s.SetString(Key(i), StringFor(i, round)); break;
  }
}

// The round whose value key i holds: 0 when absent, -1 when the value is of no round at all.
int RoundOf(const PrefsStore& s, int i, int lo, int hi) {
  if (!s.HasKey(Key(i))) return 0;
  for (int r = lo; r <= hi; ++r) {
    if (r < 1) continue;
    bool match = false;
    switch (i % 3) {
      case 0: match = s.GetInt(Key(i), -1) == r; break;
      case 1: match = s.GetFloat(Key(i), -1.f) == float(r); break;
      default: match = s.GetString(Key(i)) == StringFor(i, r); break;
    }
    if (match) return r;
  }
  return -1;
}

// Runs in the child: no test machinery here, only the writes, until killed.
[[noreturn]] void WriteRounds(const std::filesystem::path& file, int firstRound, int reportFd) {
  auto s = PrefsStore::Open(file);
  for (int round = firstRound;; ++round) {
    for (int i = 0; i < kFirstTxn; ++i) WriteKey(*s, i, round);
    {
      PrefsStore::Transaction t(*s);
      for (int i = kFirstTxn; i < kSecondTxn; ++i) WriteKey(*s, i, round);
      t.Commit();
    }
    {
      PrefsStore::Transaction t(*s);
      for (int i = kSecondTxn; i < kNested; ++i) WriteKey(*s, i, round);
      {
        PrefsStore::Transaction inner(*s);
        for (int i = kNested; i < kKeys; ++i) WriteKey(*s, i, round);
        inner.Commit();
      }
      t.Commit();
    }
    if (s->lastWriteFailed()) _exit(3);
    if (write(reportFd, &round, sizeof round) != sizeof round) _exit(4);
  }
}

std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result;
  // Read-write: a writer killed in the middle of a change leaves a hot journal, which any
  // reader must be able to roll back (a read-only connection cannot).
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    } else {
      result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
  } else {
    result = "cannot open";
  }
  sqlite3_close(db);
  return result;
}

TEST(PrefsCrash, KilledWriterLeavesLastFinishedOrCurrentRound) {
  TempDir dir;
  const auto file = dir / "prefs.db";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 30000);

  int finished = 0;  // last round known to have finished
  int killedMidRound = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      WriteRounds(file, finished + 1, fds[1]);
    }
    close(fds[1]);
    int round = 0;
    // Most kills come after the child has got going, so that rounds pile up on any machine;
    // the others may also land while it opens the file.
    if (kill % 4 != 0 && read(fds[0], &round, sizeof round) == sizeof round) finished = std::max(finished, round);
    usleep(useconds_t(delayUs(rng)));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself, status " << status;
    while (read(fds[0], &round, sizeof round) == sizeof round) finished = std::max(finished, round);
    close(fds[0]);

    // A writer killed before it made the file has written nothing that could be lost.
    if (finished == 0 && !std::filesystem::exists(file)) continue;
    // The file as the killed writer left it.
    ASSERT_EQ(IntegrityCheck(file), "ok");

    platform::LogCapture log;
    auto s = PrefsStore::Open(file);
    ASSERT_FALSE(log.Contains("damaged"));
    int rounds[kKeys];
    for (int i = 0; i < kKeys; ++i) {
      rounds[i] = RoundOf(*s, i, finished, finished + 1);
      ASSERT_NE(rounds[i], -1) << Key(i) << " holds a value of no round near " << finished;
      if (finished > 0) {
        ASSERT_GE(rounds[i], finished) << Key(i) << " lost a finished round";
      }
    }
    // Keys are written in order and transactions all at once: the new round is a prefix.
    for (int i = 1; i < kKeys; ++i) ASSERT_LE(rounds[i], rounds[i - 1]) << "order broken at " << Key(i);
    for (int i = kFirstTxn + 1; i < kSecondTxn; ++i) ASSERT_EQ(rounds[i], rounds[kFirstTxn]) << "split transaction";
    for (int i = kSecondTxn + 1; i < kKeys; ++i) ASSERT_EQ(rounds[i], rounds[kSecondTxn]) << "split transaction";
    if (rounds[0] != rounds[kKeys - 1]) ++killedMidRound;
  }
  EXPECT_GE(finished, kKills * 3 / 4);
  std::printf("[          ] %d rounds finished, %d of %d kills fell inside a round\n", finished, killedMidRound,
              kKills);
}

}  // namespace
