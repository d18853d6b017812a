// A damaged preference file is moved aside untouched, the log names both paths, and the game
// gets a fresh empty store at the old name.
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "prefs/PrefsTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <random>

using platform::PrefsStore;
using prefs_test::FilesStartingWith;
using prefs_test::ReadFile;
using prefs_test::TempDir;
using prefs_test::WriteFile;

namespace {

// A real store of several pages, closed (so its journal is folded in and removed).
void MakeStore(const std::filesystem::path& file) {
  auto s = PrefsStore::Open(file);
  PrefsStore::Transaction t(*s);
  for (int i = 0; i < 400; ++i) {
    s->SetInt("Score" + std::to_string(i), i * 10);
    s->SetString("Note" + std::to_string(i), std::string(60, char('a' + i % 26)));
  }
  t.Commit();
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng());
  return s;
}

struct Damage {
  const char* name;
  void (*apply)(const std::filesystem::path&);
};

const Damage kDamages[] = {
    {"not a database at all", [](const std::filesystem::path& f) { WriteFile(f, "Gems=5\nLives=3\n"); }},
    {"garbage over the whole file",
     [](const std::filesystem::path& f) { WriteFile(f, RandomBytes(ReadFile(f).size(), 1)); }},
    {"garbage over inner pages",
     [](const std::filesystem::path& f) {
       std::string bytes = ReadFile(f);
       ASSERT_GT(bytes.size(), 6u * 4096);
       bytes.replace(4096, 4 * 4096, RandomBytes(4 * 4096, 2));
       WriteFile(f, bytes);
     }},
    {"truncated", [](const std::filesystem::path& f) {
       std::string bytes = ReadFile(f);
       WriteFile(f, bytes.substr(0, bytes.size() / 2));
     }},
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class PrefsCorruptionTest : public ::testing::TestWithParam<Damage> {
 protected:
  TempDir dir;
  std::filesystem::path file = dir / "prefs.db";
};

TEST_P(PrefsCorruptionTest, DamagedFileIsMovedAsideAndAFreshStoreMade) {
  MakeStore(file);
  GetParam().apply(file);
  const std::string damaged = ReadFile(file);

  platform::LogCapture log;
  auto s = PrefsStore::Open(file);
  ASSERT_FALSE(s->inMemory());
  EXPECT_TRUE(s->Keys().empty());

  auto aside = FilesStartingWith(dir.path(), "prefs.db.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), damaged);  // byte for byte
  // "<file>.corrupt-yyyymmdd-hhmmss"
  EXPECT_EQ(aside[0].filename().string().size(), std::string("prefs.db.corrupt-20250101-120000").size());

  bool named = false;
  for (const auto& l : log.lines())
    if (l.level == platform::Log::Level::Warn && l.text.find(file.string() + " ") != std::string::npos &&
        l.text.find(aside[0].string()) != std::string::npos)
      named = true;
  EXPECT_TRUE(named) << "no warning naming both " << file << " and " << aside[0];

  // The fresh store works and is not taken for damaged the next time.
  s->SetInt("Gems", 5);
  s.reset();
  log.Clear();
  s = PrefsStore::Open(file);
  EXPECT_EQ(s->GetInt("Gems"), 5);
  EXPECT_FALSE(log.Contains("damaged"));
  EXPECT_EQ(FilesStartingWith(dir.path(), "prefs.db.corrupt-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Damages, PrefsCorruptionTest, ::testing::ValuesIn(kDamages),
                         [](const auto& p) {
                           std::string n = p.param.name;
                           for (auto& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// The journal beside a damaged file goes with it, so that it is neither lost nor read into
// the fresh store.
TEST(PrefsCorruption, JournalFilesMoveWithTheFile) {
  TempDir dir;
  auto live = dir / "live.db";
  auto file = dir / "prefs.db";
  MakeStore(live);
  auto s = PrefsStore::Open(live);
  s->SetInt("Gems", 77);
  // Copy the open store as a crash would leave it: the last value only in its -wal so far.
  std::filesystem::copy_file(live, file);
  std::filesystem::copy_file(dir / "live.db-wal", dir / "prefs.db-wal");
  s.reset();
  ASSERT_GT(std::filesystem::file_size(dir / "prefs.db-wal"), 0u);
  const std::string garbage = RandomBytes(ReadFile(file).size(), 3);
  WriteFile(file, garbage);
  const std::string wal = ReadFile(dir / "prefs.db-wal");

  auto fresh = PrefsStore::Open(file);
  EXPECT_TRUE(fresh->Keys().empty());
  auto aside = FilesStartingWith(dir.path(), "prefs.db.corrupt-");
  ASSERT_EQ(aside.size(), 2u) << "the file and the -wal it had; no -shm, it had none";
  EXPECT_EQ(ReadFile(aside[0]), garbage);
  EXPECT_EQ(aside[1].string(), aside[0].string() + "-wal");
  EXPECT_EQ(ReadFile(aside[1]), wal);
}

// A name already taken is never overwritten: the new one gets a counter.
TEST(PrefsCorruption, ExistingAsideNameIsNotOverwritten) {
  TempDir dir;
  auto file = dir / "prefs.db";
  // Take every name the next few seconds could give.
  auto now = std::chrono::system_clock::now();
  for (int sec = -1; sec <= 5; ++sec) {
    std::time_t t = std::chrono::system_clock::to_time_t(now + std::chrono::seconds(sec));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    WriteFile(dir / ("prefs.db.corrupt-" + std::string(stamp)), "earlier");
  }
  WriteFile(file, "garbage, not a database");

  auto s = PrefsStore::Open(file);
  EXPECT_TRUE(s->Keys().empty());
  int earlier = 0, moved = 0;
  for (const auto& p : FilesStartingWith(dir.path(), "prefs.db.corrupt-")) {
    std::string content = ReadFile(p);
    if (content == "earlier") {
      ++earlier;
    } else {
      ++moved;
      EXPECT_EQ(content, "garbage, not a database");
      EXPECT_EQ(p.filename().string().substr(p.filename().string().size() - 2), "-1");
    }
  }
  EXPECT_EQ(earlier, 7);
  EXPECT_EQ(moved, 1);
}

// A healthy database that is not a preference store (someone else's tables) is not ours
// to change: it is moved aside as well.
TEST(PrefsCorruption, ForeignDatabaseIsMovedAside) {
  TempDir dir;
  auto file = dir / "prefs.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(name TEXT); CREATE TABLE meta(x);", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string before = ReadFile(file);

  platform::LogCapture log;
  auto s = PrefsStore::Open(file);
  s->SetInt("Gems", 1);
  EXPECT_FALSE(s->lastWriteFailed());
  auto aside = FilesStartingWith(dir.path(), "prefs.db.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), before);
  EXPECT_TRUE(log.Contains("not a preference store"));
}

}  // namespace
