// Writes that fail underneath the store (disk full, I/O errors) leave the stored value and the
// in-memory value as they were, are logged, and do not stop the game.
//
// The failures come from a thin SQLite file layer that passes everything to the real one and,
// when told, makes writes or syncs fail. It is the default layer only while a test runs.
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "prefs/PrefsTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using platform::PrefsStore;
using prefs_test::TempDir;

namespace {

struct Faults {
  int write = SQLITE_OK;  // result of every xWrite while not OK
  int sync = SQLITE_OK;   // result of every xSync while not OK
};
Faults g_faults;
sqlite3_vfs* g_real = nullptr;

struct FaultyFile {
  sqlite3_file base;
  sqlite3_file* real;  // follows this struct in the same allocation
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultyFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK; }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  if (g_faults.write != SQLITE_OK) return g_faults.write;
  return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); }
int Sync(sqlite3_file* f, int flags) {
  if (g_faults.sync != SQLITE_OK) return g_faults.sync;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReservedLock(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
int FileControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), i, sz, ext, p);
}
int ShmLock(sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
// No memory-mapped reads through this layer (version 2 of the methods: no xFetch/xUnfetch).
const sqlite3_io_methods kMethods = {
    2,     Close,       Read,       Write,       Truncate,           Sync,
    FileSize, Lock,     Unlock,     CheckReservedLock, FileControl, SectorSize,
    DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, nullptr, nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* ff = reinterpret_cast<FaultyFile*>(f);
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  int rc = g_real->xOpen(g_real, name, ff->real, flags, outFlags);
  // SQLite calls xClose only when pMethods is set; keep ours set so the real file closes too.
  f->pMethods = &kMethods;
  return rc;
}

sqlite3_vfs g_faulty;

class PrefsFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_real = sqlite3_vfs_find(nullptr);
    g_faulty = *g_real;
    g_faulty.zName = "gd-faulty";
    g_faulty.szOsFile = int(sizeof(FaultyFile)) + g_real->szOsFile;
    g_faulty.xOpen = Open;
    g_faulty.pNext = nullptr;
    ASSERT_EQ(sqlite3_vfs_register(&g_faulty, 1), SQLITE_OK);
    g_faults = {};
  }
  void TearDown() override {
    g_faults = {};
    sqlite3_vfs_unregister(&g_faulty);
    sqlite3_vfs_register(g_real, 1);  // the original default again, not any other
  }

  TempDir dir;
  std::filesystem::path file = dir / "prefs.db";
};

struct FaultCase {
  const char* name;
  Faults faults;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class PrefsFailureCases : public PrefsFailureTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PrefsFailureCases, FailedWritesKeepTheOldValues) {
  auto s = PrefsStore::Open(file);
  ASSERT_FALSE(s->inMemory());
  s->SetInt("Gems", 10);
  s->SetString("Name", "old");
  s->SetFloat("Volume", 0.5f);
  ASSERT_FALSE(s->lastWriteFailed());

  platform::LogCapture log;
  g_faults = GetParam().faults;

  s->SetInt("Gems", 99);
  EXPECT_TRUE(s->lastWriteFailed());
  EXPECT_EQ(s->GetInt("Gems"), 10);
  bool logged = false;
  for (const auto& l : log.lines())
    if (l.level == platform::Log::Level::Error && l.text.find("'Gems'") != std::string::npos &&
        l.text.find("SQLite code") != std::string::npos)
      logged = true;
  EXPECT_TRUE(logged) << "no error line naming the key and SQLite's message";

  s->SetString("Fresh", "never stored");
  EXPECT_FALSE(s->HasKey("Fresh"));
  s->DeleteKey("Name");
  EXPECT_EQ(s->GetString("Name"), "old");
  s->DeleteAll();
  EXPECT_EQ(s->Keys().size(), 3u);
  {
    PrefsStore::Transaction t(*s);
    s->SetFloat("Volume", 1.f);
    s->SetInt("Lives", 5);
    t.Commit();
  }
  EXPECT_TRUE(s->lastWriteFailed());
  EXPECT_EQ(s->GetFloat("Volume"), 0.5f);
  EXPECT_FALSE(s->HasKey("Lives"));
  s->Save();  // harmless even now

  // The disk has room again: the store carries on.
  g_faults = {};
  s->SetInt("Lives", 4);
  EXPECT_FALSE(s->lastWriteFailed());
  EXPECT_EQ(s->GetInt("Lives"), 4);

  s.reset();
  s = PrefsStore::Open(file);
  EXPECT_EQ(s->GetInt("Gems"), 10);
  EXPECT_EQ(s->GetString("Name"), "old");
  EXPECT_EQ(s->GetFloat("Volume"), 0.5f);
  EXPECT_EQ(s->GetInt("Lives"), 4);
  EXPECT_FALSE(s->HasKey("Fresh"));
}

INSTANTIATE_TEST_SUITE_P(Faults, PrefsFailureCases,
                         ::testing::Values(FaultCase{"DiskFull", {SQLITE_FULL, SQLITE_OK}},
                                           FaultCase{"WriteError", {SQLITE_IOERR_WRITE, SQLITE_OK}},
                                           FaultCase{"SyncError", {SQLITE_OK, SQLITE_IOERR_FSYNC}}),
                         [](const auto& p) { return std::string(p.param.name); });

// A transaction whose commit fails is lost whole, and the values in memory go back too.
TEST_F(PrefsFailureTest, FailedCommitLosesTheWholeTransaction) {
  auto s = PrefsStore::Open(file);
  s->SetInt("Gems", 1);
  s->SetInt("Lives", 1);
  {
    PrefsStore::Transaction t(*s);
    s->SetInt("Gems", 2);  // small changes wait in SQLite's page cache until the commit
    s->SetString("Name", "new");
    s->DeleteKey("Lives");
    g_faults.write = SQLITE_FULL;
    t.Commit();
    g_faults = {};
  }
  EXPECT_TRUE(s->lastWriteFailed());
  auto check = [](const PrefsStore& p) {
    EXPECT_EQ(p.GetInt("Gems"), 1);
    EXPECT_EQ(p.GetInt("Lives"), 1);
    EXPECT_FALSE(p.HasKey("Name"));
  };
  check(*s);
  s.reset();
  s = PrefsStore::Open(file);
  check(*s);
}

// A write that fails in the middle of a transaction loses the whole transaction, also the
// parts that had gone through, and writes after it are refused rather than stored one by one.
TEST_F(PrefsFailureTest, FailedWriteInsideATransactionLosesAllOfIt) {
  auto s = PrefsStore::Open(file);
  s->SetInt("Gems", 1);
  s->SetInt("Lives", 1);
  {
    PrefsStore::Transaction t(*s);
    s->SetInt("Gems", 2);
    g_faults.write = SQLITE_FULL;
    // Larger than SQLite's page cache, so pages are written out before the commit and fail.
    s->SetString("Big", std::string(4 << 20, 'x'));
    g_faults = {};
    EXPECT_TRUE(s->lastWriteFailed());
    EXPECT_FALSE(s->HasKey("Big"));
    s->SetInt("Lives", 2);  // refused
    EXPECT_TRUE(s->lastWriteFailed());
    EXPECT_EQ(s->GetInt("Lives"), 1);
    t.Commit();
  }
  EXPECT_TRUE(s->lastWriteFailed());
  EXPECT_EQ(s->GetInt("Gems"), 1);
  s.reset();
  s = PrefsStore::Open(file);
  EXPECT_EQ(s->GetInt("Gems"), 1);
  EXPECT_EQ(s->GetInt("Lives"), 1);
  EXPECT_FALSE(s->HasKey("Big"));
}

}  // namespace
