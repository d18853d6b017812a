// Writes that fail underneath the store (disk full, I/O errors) are logged, keep the new
// values in memory so the game goes on with them, and reach the file as soon as it takes
// writes again: values stored together reach it together.
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "prefs/FaultyDisk.h"
#include "prefs/PrefsTestSupport.h"

#include <gtest/gtest.h>

using platform::PrefsStore;
using prefs_test::DiskFaults;
using prefs_test::TempDir;

namespace {

class PrefsFailureTest : public ::testing::Test {
 protected:
  prefs_test::FaultyDisk disk;
  TempDir dir;
  std::filesystem::path file = dir / "prefs.db";
};

struct FaultCase {
  const char* name;
  DiskFaults faults;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class PrefsFailureCases : public PrefsFailureTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PrefsFailureCases, FailedWritesKeepTheNewValuesAndStoreThemWhenTheDiskTakesThem) {
  auto s = PrefsStore::Open(file);
  ASSERT_FALSE(s->inMemory());
  s->SetInt("Gems", 10);
  s->SetString("Name", "old");
  s->SetFloat("Volume", 0.5f);
  ASSERT_FALSE(s->lastWriteFailed());
  ASSERT_FALSE(s->cannotSave());
  EXPECT_FALSE(s->TakeCannotSaveNotice());

  platform::LogCapture log;
  disk.Set(GetParam().faults);

  s->SetInt("Gems", 99);
  EXPECT_TRUE(s->lastWriteFailed());
  EXPECT_EQ(s->GetInt("Gems"), 99) << "the game goes on with the new value";
  bool logged = false;
  for (const auto& l : log.lines())
    if (l.level == platform::Log::Level::Error && l.text.find("'Gems'") != std::string::npos &&
        l.text.find("SQLite code") != std::string::npos)
      logged = true;
  EXPECT_TRUE(logged) << "no error line naming the key and SQLite's message";
  EXPECT_TRUE(s->cannotSave());
  EXPECT_TRUE(s->TakeCannotSaveNotice());
  EXPECT_FALSE(s->TakeCannotSaveNotice()) << "the player is told once";

  s->SetString("Fresh", "kept");
  s->DeleteKey("Name");
  {
    PrefsStore::Transaction t(*s);
    s->SetFloat("Volume", 1.f);
    s->SetInt("Lives", 5);
    t.Commit();
  }
  EXPECT_TRUE(s->lastWriteFailed());
  EXPECT_EQ(s->GetFloat("Volume"), 1.f);
  EXPECT_EQ(s->GetInt("Lives"), 5);
  EXPECT_FALSE(s->HasKey("Name"));
  EXPECT_EQ(s->unsavedCount(), 5u);
  s->Save();  // harmless even now
  EXPECT_EQ(s->unsavedCount(), 5u);

  // Meanwhile the file holds the old values, whole.
  disk.Heal();
  {
    auto other = PrefsStore::Open(file);
    EXPECT_EQ(other->GetInt("Gems"), 10);
    EXPECT_EQ(other->GetString("Name"), "old");
    EXPECT_EQ(other->GetFloat("Volume"), 0.5f);
    EXPECT_FALSE(other->HasKey("Lives"));
  }

  // The disk has room again: the next write stores everything that waited with it, in
  // one durable write.
  int durable = 0;
  PrefsStore::afterDurableWrite = [&] { ++durable; };
  s->SetInt("Stars", 3);
  PrefsStore::afterDurableWrite = nullptr;
  EXPECT_EQ(durable, 1);
  EXPECT_FALSE(s->lastWriteFailed());
  EXPECT_FALSE(s->cannotSave());

  s.reset();
  s = PrefsStore::Open(file);
  EXPECT_EQ(s->GetInt("Gems"), 99);
  EXPECT_FALSE(s->HasKey("Name"));
  EXPECT_EQ(s->GetString("Fresh"), "kept");
  EXPECT_EQ(s->GetFloat("Volume"), 1.f);
  EXPECT_EQ(s->GetInt("Lives"), 5);
  EXPECT_EQ(s->GetInt("Stars"), 3);
  EXPECT_FALSE(s->cannotSave());
}

INSTANTIATE_TEST_SUITE_P(Faults, PrefsFailureCases,
                         ::testing::Values(FaultCase{"DiskFull", {SQLITE_FULL, SQLITE_OK}},
                                           FaultCase{"WriteError", {SQLITE_IOERR_WRITE, SQLITE_OK}},
                                           FaultCase{"SyncError", {SQLITE_OK, SQLITE_IOERR_FSYNC}}),
                         [](const auto& p) { return std::string(p.param.name); });

// A transaction whose commit fails reaches the file whole later (at the next Save here);
// until then the file keeps all of the old values and the copy all of the new ones.
TEST_F(PrefsFailureTest, AFailedCommitIsKeptWholeAndStoredWholeLater) {
  auto s = PrefsStore::Open(file);
  s->SetInt("Gems", 1);
  s->SetInt("Lives", 1);
  {
    PrefsStore::Transaction t(*s);
    s->SetInt("Gems", 2);  // small changes wait in SQLite's page cache until the commit
    s->SetString("Name", "new");
    s->DeleteKey("Lives");
    disk.Full();
    t.Commit();
  }
  EXPECT_TRUE(s->lastWriteFailed());
  EXPECT_EQ(s->GetInt("Gems"), 2);
  EXPECT_EQ(s->GetString("Name"), "new");
  EXPECT_FALSE(s->HasKey("Lives"));
  s->Save();
  EXPECT_TRUE(s->cannotSave()) << "still full";
  disk.Heal();
  {
    auto other = PrefsStore::Open(file);
    EXPECT_EQ(other->GetInt("Gems"), 1);
    EXPECT_EQ(other->GetInt("Lives"), 1);
    EXPECT_FALSE(other->HasKey("Name"));
  }
  s->Save();
  EXPECT_FALSE(s->cannotSave());
  s.reset();
  s = PrefsStore::Open(file);
  EXPECT_EQ(s->GetInt("Gems"), 2);
  EXPECT_EQ(s->GetString("Name"), "new");
  EXPECT_FALSE(s->HasKey("Lives"));
}

// A write that fails in the middle of a transaction: the parts before and after it stay in
// memory with it, and closing the store once the disk has room stores all of them.
TEST_F(PrefsFailureTest, AWriteThatFailsInsideATransactionKeepsAllOfItForLater) {
  auto s = PrefsStore::Open(file);
  s->SetInt("Gems", 1);
  s->SetInt("Lives", 1);
  {
    PrefsStore::Transaction t(*s);
    s->SetInt("Gems", 2);
    disk.Full();
    // Larger than SQLite's page cache, so pages are written out before the commit and fail.
    s->SetString("Big", std::string(4 << 20, 'x'));
    EXPECT_TRUE(s->lastWriteFailed());
    disk.Heal();
    s->SetInt("Lives", 2);  // after the failure: kept with the rest, not stored alone
    t.Commit();
  }
  EXPECT_TRUE(s->cannotSave());
  EXPECT_EQ(s->GetInt("Lives"), 2);
  {
    auto other = PrefsStore::Open(file);
    EXPECT_EQ(other->GetInt("Gems"), 1);
    EXPECT_EQ(other->GetInt("Lives"), 1);
    EXPECT_FALSE(other->HasKey("Big"));
  }
  s.reset();  // closing tries once more
  s = PrefsStore::Open(file);
  EXPECT_EQ(s->GetInt("Gems"), 2);
  EXPECT_EQ(s->GetInt("Lives"), 2);
  EXPECT_EQ(s->GetString("Big").size(), size_t(4) << 20);
}

// A rollback is the game's own decision, not a fault: it still puts the old values back,
// also while the disk is full.
TEST_F(PrefsFailureTest, ARollbackOnAFullDiskStillPutsTheOldValuesBack) {
  auto s = PrefsStore::Open(file);
  s->SetInt("Gems", 7);
  disk.Full();
  {
    PrefsStore::Transaction t(*s);
    s->SetInt("Gems", 8);
    s->SetInt("Bomb", 1);
  }
  EXPECT_EQ(s->GetInt("Gems"), 7);
  EXPECT_FALSE(s->HasKey("Bomb"));
  EXPECT_FALSE(s->cannotSave());
}

// A store file that cannot be opened at all (here a folder stands where it should be):
// the run goes on in memory and the player is told once; a store meant to live in memory
// is never reported.
TEST_F(PrefsFailureTest, AStoreThatCannotBeOpenedIsReportedOnce) {
  std::filesystem::create_directories(file);
  auto s = PrefsStore::Open(file);
  EXPECT_TRUE(s->inMemory());
  s->SetInt("Gems", 3);
  EXPECT_EQ(s->GetInt("Gems"), 3);
  EXPECT_TRUE(s->cannotSave());
  EXPECT_TRUE(s->TakeCannotSaveNotice());
  EXPECT_FALSE(s->TakeCannotSaveNotice());

  auto memory = PrefsStore::OpenInMemory();
  memory->SetInt("Gems", 3);
  EXPECT_FALSE(memory->cannotSave());
  EXPECT_FALSE(memory->TakeCannotSaveNotice());
}

}  // namespace
