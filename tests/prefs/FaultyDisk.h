#pragma once
// A thin SQLite file layer for tests that passes everything to the real one and, when told,
// makes writes or syncs fail as a full disk or a failing device does. It is the default
// layer only while a FaultyDisk lives.
#include <sqlite3.h>

namespace prefs_test {

struct DiskFaults {
  int write = SQLITE_OK;  // result of every xWrite while not OK
  int sync = SQLITE_OK;   // result of every xSync while not OK
};

class FaultyDisk {
 public:
  FaultyDisk() {
    real() = sqlite3_vfs_find(nullptr);
    vfs_ = *real();
    vfs_.zName = "gd-faulty";
    vfs_.szOsFile = int(sizeof(File)) + real()->szOsFile;
    vfs_.xOpen = Open;
    vfs_.pNext = nullptr;
    faults() = {};
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultyDisk() {
    faults() = {};
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real(), 1);  // the original default again, not any other
  }
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  void Set(DiskFaults f) { faults() = f; }
  void Full() { faults() = {SQLITE_FULL, SQLITE_OK}; }
  void Heal() { faults() = {}; }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
  };
  static DiskFaults& faults() {
    static DiskFaults f;
    return f;
  }
  static sqlite3_vfs*& real() {
    static sqlite3_vfs* v = nullptr;
    return v;
  }
  static sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Close(sqlite3_file* f) { return R(f)->pMethods ? R(f)->pMethods->xClose(R(f)) : SQLITE_OK; }
  static int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return R(f)->pMethods->xRead(R(f), b, n, o); }
  static int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    if (faults().write != SQLITE_OK) return faults().write;
    return R(f)->pMethods->xWrite(R(f), b, n, o);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 s) { return R(f)->pMethods->xTruncate(R(f), s); }
  static int Sync(sqlite3_file* f, int flags) {
    if (faults().sync != SQLITE_OK) return faults().sync;
    return R(f)->pMethods->xSync(R(f), flags);
  }
  static int FileSize(sqlite3_file* f, sqlite3_int64* s) { return R(f)->pMethods->xFileSize(R(f), s); }
  static int Lock(sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); }
  static int Unlock(sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); }
  static int CheckReservedLock(sqlite3_file* f, int* r) { return R(f)->pMethods->xCheckReservedLock(R(f), r); }
  static int FileControl(sqlite3_file* f, int op, void* a) { return R(f)->pMethods->xFileControl(R(f), op, a); }
  static int SectorSize(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
  static int DeviceCharacteristics(sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); }
  static int ShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
    return R(f)->pMethods->xShmMap(R(f), i, sz, ext, p);
  }
  static int ShmLock(sqlite3_file* f, int o, int n, int fl) { return R(f)->pMethods->xShmLock(R(f), o, n, fl); }
  static void ShmBarrier(sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); }
  static int ShmUnmap(sqlite3_file* f, int del) { return R(f)->pMethods->xShmUnmap(R(f), del); }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    // No memory-mapped reads through this layer (version 2 of the methods: no xFetch/xUnfetch).
    static const sqlite3_io_methods methods = {
        2,        Close, Read,   Write,  Truncate,          Sync,        FileSize,   Lock,
        Unlock,   CheckReservedLock, FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier,
        ShmUnmap, nullptr, nullptr};
    auto* ff = reinterpret_cast<File*>(f);
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    int rc = real()->xOpen(real(), name, ff->real, flags, outFlags);
    // SQLite calls xClose only when pMethods is set; keep ours set so the real file closes too.
    f->pMethods = &methods;
    return rc;
  }

  sqlite3_vfs vfs_{};
};

}  // namespace prefs_test
