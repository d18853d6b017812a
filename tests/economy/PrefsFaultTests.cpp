// A damaged preference file and a full disk: the game runs on, loses nothing it had, logs.
#include "economy/EconomyFixture.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace economy_test {
namespace {

namespace Shop = Quillet::Scripts::Shop;

// A thin SQLite file layer over the real one that fails every write while the disk is
// "full". It is the default layer while it exists; make it before opening the store.
class FullDisk {
 public:
  FullDisk() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "gd-economy-full-disk";
    vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = Open;
    vfs_.pNext = nullptr;
    EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
  }
  ~FullDisk() {
    full = false;
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  static inline bool full = false;

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
  };
  static inline sqlite3_vfs* real_ = nullptr;
  static sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  static int Close(sqlite3_file* f) { return R(f)->pMethods ? R(f)->pMethods->xClose(R(f)) : SQLITE_OK; }
  static int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return R(f)->pMethods->xRead(R(f), b, n, o); }
  static int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return full ? SQLITE_FULL : R(f)->pMethods->xWrite(R(f), b, n, o);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 s) { return R(f)->pMethods->xTruncate(R(f), s); }
  static int Sync(sqlite3_file* f, int fl) { return R(f)->pMethods->xSync(R(f), fl); }
  static int Size(sqlite3_file* f, sqlite3_int64* s) { return R(f)->pMethods->xFileSize(R(f), s); }
  static int Lock(sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); }
  static int Unlock(sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); }
  static int Reserved(sqlite3_file* f, int* r) { return R(f)->pMethods->xCheckReservedLock(R(f), r); }
  static int Control(sqlite3_file* f, int op, void* a) { return R(f)->pMethods->xFileControl(R(f), op, a); }
  static int Sector(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
  static int Device(sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); }
  static int ShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
    return R(f)->pMethods->xShmMap(R(f), i, sz, ext, p);
  }
  static int ShmLock(sqlite3_file* f, int o, int n, int fl) { return R(f)->pMethods->xShmLock(R(f), o, n, fl); }
  static void ShmBarrier(sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); }
  static int ShmUnmap(sqlite3_file* f, int del) { return R(f)->pMethods->xShmUnmap(R(f), del); }
  static inline const sqlite3_io_methods kMethods = {
      2,       Close,   Read,   Write,   Truncate, Sync,       Size,     Lock,     Unlock,
      Reserved, Control, Sector, Device, ShmMap,   ShmLock, ShmBarrier, ShmUnmap, nullptr, nullptr};
  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* ff = reinterpret_cast<File*>(f);
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    const int rc = real_->xOpen(real_, name, ff->real, flags, outFlags);
    f->pMethods = &kMethods;  // so that SQLite closes the real file too
    return rc;
  }
  sqlite3_vfs vfs_{};
};

TEST(FullDisk, GameRunsOnAndLosesNothing) {
  FullDisk disk;
  EconomyWorld w;
  w.Returning(100, 4);
  InitScript* e = w.Economy();
  w.Counter();
  ASSERT_TRUE(w.ClockReady());

  platform::LogCapture log;
  FullDisk::full = true;
  e->AddGems(450);
  e->SpendLife(1);
  EXPECT_TRUE(Shop::BuyBoost(BoostType::Bomb, 50, 1)) << "bought: the booster waits in memory with its gems";
  InitScript::ApplicationPause(true);
  w.engine->RunSeconds(1.f);
  EXPECT_EQ(InitScript::Gems, 500) << "play goes on with the new values";
  EXPECT_EQ(InitScript::lifes, 3);
  EXPECT_EQ(InitScript::GetBoost(BoostType::Bomb), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 500);
  EXPECT_TRUE(PlayerPrefs::Store().cannotSave());
  EXPECT_TRUE(log.Contains("Preference write of 'Gems' failed"));
  EXPECT_TRUE(log.Contains("550 gems kept in play only"));

  // Room again. Until the next storing point the file holds the old values, all of them.
  FullDisk::full = false;
  {
    auto file = platform::PrefsStore::Open(w.prefsFile);
    EXPECT_EQ(file->GetInt("Gems"), 100);
    EXPECT_EQ(file->GetInt("Lifes"), 4);
    EXPECT_EQ(file->GetInt("Bomb"), 0);
  }
  InitScript::ApplicationPause(true);
  EXPECT_FALSE(PlayerPrefs::Store().cannotSave());
  w.engine.reset();
  PlayerPrefs::Open(w.prefsFile);
  EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 500);
  EXPECT_EQ(PlayerPrefs::GetInt("Lifes"), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("Bomb"), 1);
}

TEST(DamagedPrefs, GameStartsFreshAndKeepsTheDamagedFileAside) {
  struct Damage {
    const char* name;
    std::function<void(const std::filesystem::path&)> apply;
  };
  const Damage damages[] = {
      {"not a database", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::trunc) << "Gems=900\n"; }},
      {"truncated", [](const std::filesystem::path& f) {
         std::ifstream in(f, std::ios::binary);
         std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
         in.close();
         std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
       }}};
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    EconomyWorld w(false);
    {
      auto s = platform::PrefsStore::Open(w.prefsFile);
      platform::PrefsStore::Transaction t(*s);
      s->SetInt("Lauched", 1);
      s->SetInt("Gems", 900);
      for (int i = 0; i < 300; ++i) s->SetInt(InitScript::GetScoreKey(i), i);  // several pages
      t.Commit();
    }
    d.apply(w.prefsFile);
    platform::LogCapture log;
    PlayerPrefs::Open(w.prefsFile);
    w.Economy();
    w.engine->RunFrames(3);
    EXPECT_TRUE(log.Contains("is damaged"));
    EXPECT_EQ(InitScript::Gems, 20) << "a first launch on the fresh store";
    EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 20);
    int aside = 0;
    for (const auto& f : std::filesystem::directory_iterator(w.dir.path()))
      if (f.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1) << "the damaged file is kept for a look";
  }
}

}  // namespace
}  // namespace economy_test
