/*
 * Keeps typed key/value preferences in an SQLite database and answers reads from a cache filled
 * when the store is opened. Opening runs through Connect, which checks the file before changing
 * it; a damaged or foreign file is moved aside, and a store that still cannot be used is replaced
 * by one in memory. Writes go to the database and then to the cache, and keys the database did not
 * take wait in unsaved_ until Flush or the end of a transaction stores them. Nested transactions
 * share one SQL transaction, with undo_ holding the old cache values for a rollback. The static
 * facade owns one current store and checks values against registered rules as they are read,
 * falling back to the caller's default.
 */
#include "platform/PlayerPrefs.h"

#include "platform/Log.h"

#include <spdlog/spdlog.h>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <iterator>
#include <limits>
#include <system_error>
#include <unordered_set>

namespace platform {

// One hook shared by all stores. It runs after a write outside a transaction, after the commit of
// an outermost transaction and after a successful Flush, but never for a single write inside a
// transaction, since that could still be rolled back.
std::function<void()> PrefsStore::afterDurableWrite;

namespace {

constexpr int kSchemaVersion = 1;

// Value types as stored in the type column; never renumber them.
enum : int { kInt = 1, kFloat = 2, kString = 3 };

// Run only on a database without tables. IMMEDIATE takes the write lock at once, so if two
// processes create the same store, the second one waits, and IF NOT EXISTS and OR IGNORE then turn
// its statements into no-ops.
const char* const kSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
    " ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO meta(key, value) VALUES('schema_version', 1);"  // kSchemaVersion
    "COMMIT;";

// Connect turns on extended result codes, which carry the primary code in their low byte.
// SQLITE_CORRUPT_INDEX, for instance, is 779, and 779 & 0xff gives 11, which is SQLITE_CORRUPT.
// Without the mask such variants would not count as damage.
bool IsCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Gives eight digits, a dash and six digits, 15 characters in UTC, so names made from it sort by
// time. Its resolution is one second, which is why MoveAside still has to look for a free name.
std::string UtcStamp() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path r = p;
  r += std::string(suffix);
  return r;
}

// The files SQLite keeps beside a database.
constexpr std::string_view kCompanions[] = {"-wal", "-shm", "-journal"};

// Uses symlink_status, which does not follow links, so a dangling symlink also counts as an
// existing file. A name is free only when neither the file nor a companion of that name is there.
bool AnyExists(const std::filesystem::path& p) {
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return true;
  for (auto s : kCompanions)
    if (std::filesystem::exists(std::filesystem::symlink_status(WithSuffix(p, s), ec))) return true;
  return false;
}

// Which of the companion files are there now.
using Companions = std::array<bool, std::size(kCompanions)>;
Companions CompanionsPresent(const std::filesystem::path& file) {
  Companions present{};
  std::error_code ec;
  for (size_t i = 0; i < present.size(); ++i)
    present[i] = std::filesystem::exists(std::filesystem::symlink_status(WithSuffix(file, kCompanions[i]), ec));
  return present;
}

// Moves a damaged database, and the companion files it had before we opened it, to a name
// nobody has used yet; companions that only our look at it made are removed. Returns the new
// name, or nullopt (and why) when the move was not complete: then no fresh store may be made
// at the old name, since a journal left behind would be read into it.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, const Companions& hadBefore,
                                               std::string& why) {
  // When the stamped name is taken, the loop below tries the endings -1, -2 and so on. Companions
  // count as well, because a stray journal beside the new name would otherwise end up paired with
  // the moved database.
  const std::string base = file.string() + ".corrupt-" + UtcStamp();
  std::filesystem::path aside = base;
  for (int n = 1; AnyExists(aside); ++n) aside = base + "-" + std::to_string(n);

  std::error_code ec;
  // The database goes first: if this rename fails, nothing has moved yet and the old files are
  // still together.
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    why = "cannot rename " + file.string() + ": " + ec.message();
    return std::nullopt;
  }
  // hadBefore decides each companion's fate. One that was there before the open may hold data of
  // the damaged store and travels with it under the new name, while one that appeared since is
  // deleted. The first failure ends the move, although the database itself already has its new
  // name by then.
  for (size_t i = 0; i < hadBefore.size(); ++i) {
    auto from = WithSuffix(file, kCompanions[i]);
    if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) continue;
    if (hadBefore[i])
      std::filesystem::rename(from, WithSuffix(aside, kCompanions[i]), ec);
    else
      std::filesystem::remove(from, ec);
    if (ec) {
      why = "cannot move " + from.string() + ": " + ec.message();
      return std::nullopt;
    }
  }
  return aside;
}

// Finalizes its statement when the scope ends, also on the early returns in Connect and LoadCache.
// A null st is fine, as sqlite3_finalize ignores it.
struct Statement {
  sqlite3_stmt* st = nullptr;
  ~Statement() { sqlite3_finalize(st); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

std::unique_ptr<PrefsStore> PrefsStore::Open(const std::filesystem::path& file) {
  // Always returns a store object, never null; failure shows in its state and in the log. Connect
  // gets a second try only after a damaged file was moved aside. If that also fails, the store
  // falls back to memory.
  std::unique_ptr<PrefsStore> s(new PrefsStore);
  s->path_ = file;
  const std::string name = file.string();

  std::error_code ec;
  // The error code is not looked at here; if the directory is missing, the open in Connect fails
  // and gives the reason.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

  std::string why;
  // Must be taken before Connect, because SQLite may create companion files of its own as soon as
  // it reads the database.
  const Companions hadBefore = CompanionsPresent(file);
  OpenResult r = s->Connect(name, true, why);
  if (r == OpenResult::Unusable) {
    // Closes the database before its files are renamed. It also finalizes the statements and nulls
    // the handles, so the next Connect starts from nothing.
    s->Disconnect();
    std::string moveWhy;
    if (auto aside = MoveAside(file, hadBefore, moveWhy)) {
      Log::Warn("Preference store {} is damaged ({}); moved it aside to {} and started an empty store",
                name, why, aside->string());
      r = s->Connect(name, true, why);
    } else {
      why += "; could not move it aside: " + moveWhy;
      r = OpenResult::Failed;
    }
  }
  if (r != OpenResult::Ok) {
    Log::Error("Preference store {} cannot be used ({}); preferences are kept in memory for this run",
               name, why);
    s->Disconnect();
    // path_ keeps the name of the real file for the log, while this flag makes Flush refuse to
    // report values as stored.
    s->memoryOnly_ = true;
    if (s->Connect(":memory:", false, why) != OpenResult::Ok)
      Log::Error("Preference store in memory failed too ({}); nothing will be stored", why);
  }
  return s;
}

std::unique_ptr<PrefsStore> PrefsStore::OpenInMemory() {
  std::unique_ptr<PrefsStore> s(new PrefsStore);
  std::string why;
  if (s->Connect(":memory:", false, why) != OpenResult::Ok)
    Log::Error("Preference store in memory failed ({}); nothing will be stored", why);
  return s;
}

PrefsStore::~PrefsStore() {
  // An SQL transaction still open at this point was never committed, so it is rolled back. depth_
  // is then set to zero because Flush refuses to work inside a transaction.
  if (depth_ > 0 && db_ && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK", "rollback at close");
  depth_ = 0;
  if (!unsaved_.empty() && !Flush())
    Log::Error("Preference store {}: {} value(s) could not be stored before closing", path_.string(), unsaved_.size());
  Disconnect();
}

// Unusable: the file is damaged or not ours (move it aside). Failed: it could not be read for
// another reason (the file is left alone).
PrefsStore::OpenResult PrefsStore::Connect(const std::string& name, bool isFile, std::string& why) {
  // A result other than Ok can leave db_ and some statements open; Open calls Disconnect before it
  // tries again. SQLite reads the file lazily, so a file that is no database usually passes this
  // call and is only found out by the integrity check below.
  int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return OpenResult::Failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  // Waits up to 2000 ms for a lock held by another connection before a call fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  // Until the file has passed its check, closing must not fold the journal into it: a damaged
  // store is moved aside exactly as it was found.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  auto fail = [&](int code, std::string text) {
    why = std::move(text);
    return IsCorruption(code) ? OpenResult::Unusable : OpenResult::Failed;
  };

  {  // quick_check skips index/table consistency; a preference file is small, check it all.
    Statement q;
    // A sound database answers with the single row "ok", and other answers list the problems
    // found. The loop reads all rows to get the final result code, but only the first three go
    // into the message.
    rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &q.st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    std::string report;
    int rows = 0;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
      auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.st, 0));
      if (rows++ < 3) report += std::string(report.empty() ? "" : "; ") + (t ? t : "");
    }
    if (rc != SQLITE_DONE) return fail(rc, sqlite3_errmsg(db_));
    if (rows != 1 || report != "ok") {
      why = "integrity check: " + report;
      return OpenResult::Unusable;
    }
  }

  // Look at what the file holds before changing anything in it: a database of someone
  // else's is not ours to convert.
  int tables = 0, ours = 0;
  {
    Statement t;
    // count(CASE ...) counts only rows where the CASE is not null, so ours is the number of tables
    // with our names. A file with prefs and one foreign table gives tables 2 and ours 1, and one
    // with prefs alone gives 1 and 1. Both are turned down; only 2 and 2, or no tables at all, go
    // on.
    rc = sqlite3_prepare_v2(db_,
                            "SELECT count(*), count(CASE WHEN name IN ('prefs','meta') THEN 1 END)"
                            " FROM sqlite_schema WHERE type='table' AND name NOT LIKE 'sqlite%'",
                            -1, &t.st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(t.st);
    if (rc != SQLITE_ROW) return fail(rc, sqlite3_errmsg(db_));
    tables = sqlite3_column_int(t.st, 0);
    ours = sqlite3_column_int(t.st, 1);
  }
  if (tables > 0 && !(tables == 2 && ours == 2)) {
    why = "not a preference store: it holds other tables";
    return OpenResult::Unusable;
  }
  // Preparing the statements against existing tables also tests their columns: a prefs table
  // lacking one of them fails here, before the journal mode is changed. A database without tables
  // has to wait until the schema has been created.
  if (tables > 0 && !PrepareStatements(why)) return OpenResult::Unusable;

  if (isFile) {
    Statement j;
    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &j.st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(j.st);
    if (rc != SQLITE_ROW) return fail(rc, std::string("cannot switch to WAL: ") + sqlite3_errmsg(db_));
    auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(j.st, 0));
    if (!mode || std::string_view(mode) != "wal")
      Log::Warn("Preference store {} keeps journal mode '{}' instead of WAL", name, mode ? mode : "?");
  }
  // With FULL, SQLite syncs the log at each commit in WAL mode, so a committed value survives a
  // power loss and does not depend on a later Save.
  rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));

  if (tables == 0) {  // a new file (or an empty database)
    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      why = std::string("cannot create the tables: ") + sqlite3_errmsg(db_);
      // kSchema opens its own transaction, so an error in the middle can leave it open. Some
      // errors make SQLite roll back by itself; autocommit is on again then, and another ROLLBACK
      // would fail.
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return IsCorruption(rc) ? OpenResult::Unusable : OpenResult::Failed;
    }
    if (!PrepareStatements(why)) return OpenResult::Failed;
  }
  {
    Statement v;
    // A higher version than ours only brings a warning and the store is used as it is. A missing
    // row is accepted too; only a failing query stops the open.
    rc = sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key='schema_version'", -1, &v.st, nullptr);
    if (rc != SQLITE_OK) {
      why = std::string("not a preference store: ") + sqlite3_errmsg(db_);
      return OpenResult::Unusable;
    }
    rc = sqlite3_step(v.st);
    if (rc == SQLITE_ROW && sqlite3_column_int(v.st, 0) > kSchemaVersion)
      Log::Warn("Preference store {} was written by a newer version (schema {}, this one knows {})", name,
                sqlite3_column_int(v.st, 0), kSchemaVersion);
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      return fail(rc, sqlite3_errmsg(db_));
  }

  rc = LoadCache(why);
  if (rc != SQLITE_OK) return IsCorruption(rc) ? OpenResult::Unusable : OpenResult::Failed;

  // The file has passed, so from here on the last connection to close may fold the log into the
  // database as usual.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenResult::Ok;
}

// Stops at the first statement that does not compile. Those already prepared stay in their members
// until Disconnect finalizes them. BEGIN IMMEDIATE makes a lock conflict show when the transaction
// starts and not at its first write.
bool PrefsStore::PrepareStatements(std::string& why) {
  struct {
    sqlite3_stmt** st;
    const char* sql;
  } const list[] = {
      {&put_, "INSERT OR REPLACE INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)"},
      {&del_, "DELETE FROM prefs WHERE key = ?1"},
      {&delAll_, "DELETE FROM prefs"},
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
  };
  for (const auto& s : list) {
    if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr) != SQLITE_OK) {
      why = std::string("not a preference store: ") + sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

int PrefsStore::LoadCache(std::string& why) {
  // Rebuilds the cache from the prefs table. If reading breaks off midway the cache is emptied
  // again, so a partly read store is never served.
  cache_.clear();
  Statement q;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, ival, fval, sval FROM prefs", -1, &q.st, nullptr);
  if (rc != SQLITE_OK) {
    why = std::string("not a preference store: ") + sqlite3_errmsg(db_);
    // Reported as corruption whatever the real code was, so that Connect answers Unusable and the
    // file is moved aside.
    return SQLITE_CORRUPT;
  }
  while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
    auto* k = reinterpret_cast<const char*>(sqlite3_column_text(q.st, 0));
    // The length comes from SQLite and not from a terminating zero, so a key with embedded zeros
    // stays whole. sqlite3_column_text is called first, because the byte count belongs to the text
    // form it produces.
    std::string key(k ? k : "", size_t(sqlite3_column_bytes(q.st, 0)));
    switch (sqlite3_column_int(q.st, 1)) {
      case kInt: {
        sqlite3_int64 i = sqlite3_column_int64(q.st, 2);
        // The column holds 64 bits. A stored 5000000000 becomes INT_MAX, 2147483647, where a plain
        // cast would give an unrelated number.
        cache_.insert_or_assign(std::move(key), int(std::clamp<sqlite3_int64>(i, INT_MIN, INT_MAX)));
        break;
      }
      case kFloat:
        // SQLite keeps a NaN as NULL.
        cache_.insert_or_assign(std::move(key),
                                sqlite3_column_type(q.st, 3) == SQLITE_NULL
                                    ? std::numeric_limits<float>::quiet_NaN()
                                    : float(sqlite3_column_double(q.st, 3)));
        break;
      case kString: {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.st, 4));
        cache_.insert_or_assign(std::move(key), std::string(t ? t : "", size_t(sqlite3_column_bytes(q.st, 4))));
        break;
      }
      default:
        // The row is left in the database; it is only kept out of the cache.
        Log::Warn("Preference '{}' has an unknown type {}; it reads as absent", key, sqlite3_column_int(q.st, 1));
    }
  }
  if (rc != SQLITE_DONE) {
    why = sqlite3_errmsg(db_);
    cache_.clear();
    return rc;
  }
  return SQLITE_OK;
}

void PrefsStore::Disconnect() {
  // Statements are finalized before their connection is closed. As the pointers are nulled, the
  // method can run repeatedly, as it does when Open fails over and the destructor follows later.
  for (sqlite3_stmt** st : {&put_, &del_, &delAll_, &begin_, &commit_, &rollback_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  cache_.clear();
}

// ---------------------------------------------------------------------------------------------
// Reading

const PrefsStore::Value* PrefsStore::Find(std::string_view key) const {
  // The result points into cache_, so it must be used before the cache is changed.
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

int PrefsStore::GetInt(std::string_view key, int def) const {
  // Types are not converted: a key stored as a float or a string gives def here, just like a
  // missing key. The other getters follow the same rule.
  const Value* v = Find(key);
  const int* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : def;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
  const Value* v = Find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : def;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
  const Value* v = Find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(def);
}

bool PrefsStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

std::vector<std::string> PrefsStore::Keys() const {
  // Lists the cache, so values still waiting to be stored are included, as are changes of a
  // transaction that has not ended.
  std::vector<std::string> keys;
  keys.reserve(cache_.size());
  for (const auto& [k, v] : cache_) keys.push_back(k);
  return keys;
}

// ---------------------------------------------------------------------------------------------
// Writing. Order everywhere: remember the old value (inside a transaction), write the file,
// then the cache. A write that fails underneath keeps the new value in the cache and its key
// as unsaved; while anything is unsaved, every write goes through Flush, which stores all
// unsaved keys in one transaction, so values stored together earlier stay together.

void PrefsStore::SetInt(std::string_view key, int v) { Write(key, Value(v)); }
void PrefsStore::SetFloat(std::string_view key, float v) { Write(key, Value(v)); }
void PrefsStore::SetString(std::string_view key, std::string_view v) { Write(key, Value(std::string(v))); }

void PrefsStore::BindPut(std::string_view key, const Value& v) {
  // SQLITE_STATIC makes SQLite keep pointers into key and v without copying, so both must stay
  // alive and unchanged until the statement has been stepped.
  sqlite3_bind_text(put_, 1, key.data(), int(key.size()), SQLITE_STATIC);
  // The position of the type in the variant plus one must equal kInt, kFloat or kString, because
  // LoadCache picks the column by that number. A string at index 2 is stored as type 3. Reordering
  // the variant's alternatives would therefore misread existing files.
  sqlite3_bind_int(put_, 2, int(v.index()) + 1);
  // One of these three lines binds its column. The others stay NULL because Step clears the
  // bindings after each use.
  if (auto* i = std::get_if<int>(&v)) sqlite3_bind_int(put_, 3, *i);
  if (auto* f = std::get_if<float>(&v)) sqlite3_bind_double(put_, 4, double(*f));
  if (auto* s = std::get_if<std::string>(&v)) sqlite3_bind_text(put_, 5, s->data(), int(s->size()), SQLITE_STATIC);
}

void PrefsStore::KeepUnsaved(std::string_view key) {
  if (unsaved_.find(key) == unsaved_.end()) unsaved_.emplace(key);
}

void PrefsStore::Write(std::string_view key, Value v) {
  // Set when an inner transaction gave up. The whole will be rolled back, so until the outermost
  // End neither the cache nor the database takes further changes.
  if (doomed_) {
    Refuse(key);
    return;
  }
  // An equal value in the cache is no proof that the database has it: if the key is unsaved, the
  // write still has to go through. A NaN never equals itself, so it is written each time.
  const bool unsavedBefore = unsaved_.find(key) != unsaved_.end();
  if (const Value* cur = Find(key); cur && *cur == v && !unsavedBefore) {
    if (depth_ == 0 && !unsaved_.empty()) Flush();  // an occasion to store what waits
    else lastWriteFailed_ = false;                  // the file holds it already
    return;
  }
  // Must come before keep(), which replaces the old value that a rollback needs.
  Remember(key);
  // Moves v into the cache, so each path calls it at most once and does not read v afterwards.
  auto keep = [&] {
    if (auto it = cache_.find(key); it != cache_.end())
      it->second = std::move(v);
    else
      cache_.emplace(std::string(key), std::move(v));
  };
  // No prepared statement means that no database could be opened. Inside a transaction ioFailed_
  // is enough, because End puts the keys recorded in undo_ among the unsaved ones; outside, the
  // key is noted right away.
  if (!put_) {
    Log::Error("Preference write of '{}' failed: no store", key);
    lastWriteFailed_ = true;
    keep();
    if (depth_ == 0) KeepUnsaved(key);
    else ioFailed_ = true;
    return;
  }
  // The new value has to be in the cache and its key in unsaved_ before Flush runs, since Flush
  // takes the keys from one and the values from the other.
  if (depth_ == 0 && !unsaved_.empty()) {
    keep();
    KeepUnsaved(key);
    Flush();
    return;
  }
  // After one failure in a transaction the rest goes to the cache only. End will not commit, and
  // it hands all changed keys over to unsaved_ together.
  if (depth_ > 0 && ioFailed_) {
    lastWriteFailed_ = true;
    keep();
    return;
  }
  // The binding points at v's own characters for a string. The step comes before keep(), which
  // moves v away; StepWrite has cleared the bindings by then.
  BindPut(key, v);
  const bool stored = StepWrite(put_, key);
  keep();
  if (!stored && depth_ == 0) KeepUnsaved(key);
}

void PrefsStore::DeleteKey(std::string_view key) {
  if (doomed_) {
    Refuse(key);
    return;
  }
  // A key that is missing from the cache but listed in unsaved_ is a deletion the database has not
  // seen yet, so it is not skipped.
  if (!Find(key) && unsaved_.find(key) == unsaved_.end()) {
    if (depth_ == 0 && !unsaved_.empty()) Flush();
    else lastWriteFailed_ = false;
    return;
  }
  Remember(key);
  auto drop = [&] {
    if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
  };
  if (!del_ || (depth_ > 0 && ioFailed_)) {
    lastWriteFailed_ = true;
    drop();
    if (depth_ == 0) KeepUnsaved(key);
    else ioFailed_ = true;
    return;
  }
  // A key in unsaved_ without a cache entry is how a waiting deletion is expressed; Flush turns it
  // into a DELETE.
  if (depth_ == 0 && !unsaved_.empty()) {
    drop();
    KeepUnsaved(key);
    Flush();
    return;
  }
  sqlite3_bind_text(del_, 1, key.data(), int(key.size()), SQLITE_STATIC);
  const bool stored = StepWrite(del_, key);
  drop();
  if (!stored && depth_ == 0) KeepUnsaved(key);
}

void PrefsStore::DeleteAll() {
  if (doomed_) {
    Refuse("(all keys)");
    return;
  }
  // Each value is recorded before the cache is cleared, so a rollback can bring all of them back.
  if (depth_ > 0)
    for (const auto& [k, v] : cache_) Remember(k);
  // The statement is not tried when it does not exist or when the transaction has already failed;
  // both count as not stored.
  const bool stored = delAll_ && !(depth_ > 0 && ioFailed_) && StepWrite(delAll_, "(all keys)");
  if (!stored) {
    lastWriteFailed_ = true;
    if (depth_ > 0) ioFailed_ = true;
    else
      for (const auto& [k, v] : cache_) KeepUnsaved(k);
  } else if (depth_ == 0) {
    unsaved_.clear();  // the file holds no keys now, and neither will the cache
  }
  cache_.clear();
  // Runs after the cache has been cleared, so Flush finds no values and deletes the waiting keys
  // one by one.
  if (depth_ == 0 && !unsaved_.empty()) Flush();
}

bool PrefsStore::Step(sqlite3_stmt* st, std::string_view what) {
  int rc = sqlite3_step(st);
  // The message is copied before the reset, as later calls on the connection may replace it.
  // Clearing the bindings drops the pointers BindPut left behind and sets the parameters back to
  // NULL for the next use.
  std::string msg = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (rc == SQLITE_DONE) return true;
  Log::Error("Preference write of '{}' failed: {} (SQLite code {})", what, msg, rc);
  return false;
}

bool PrefsStore::StepWrite(sqlite3_stmt* st, std::string_view what) {
  // Outside a transaction SQLite commits the single statement by itself, so success means it is
  // stored and the hook may run. Inside one, a failure is noted in ioFailed_ and keeps End from
  // committing.
  if (Step(st, what)) {
    lastWriteFailed_ = false;
    if (depth_ == 0 && afterDurableWrite) afterDurableWrite();
    return true;
  }
  lastWriteFailed_ = true;
  if (depth_ > 0) ioFailed_ = true;
  return false;
}

bool PrefsStore::Flush() {
  if (unsaved_.empty()) return true;
  // Assumes failure first, so each early return below leaves the flag set; only the finished
  // commit clears it.
  lastWriteFailed_ = true;
  // Inside a transaction the keys wait for End, which stores them along with its commit. A store
  // that fell back to memory never counts them as saved.
  if (depth_ > 0 || memoryOnly_ || !db_ || !put_ || !del_) return false;
  if (!Run(begin_, "begin storing unsaved values")) return false;
  bool ok = true;
  for (const std::string& key : unsaved_) {
    if (const Value* v = Find(key)) {
      BindPut(key, *v);
      ok = Step(put_, key);
    } else {
      sqlite3_bind_text(del_, 1, key.data(), int(key.size()), SQLITE_STATIC);
      ok = Step(del_, key);
    }
    if (!ok) break;
  }
  if (ok) ok = Run(commit_, "commit of unsaved values");
  if (!ok) {
    // A failed step can already have ended the transaction, so the rollback depends on autocommit.
    // unsaved_ is left whole, because nothing of this attempt remains in the database and the next
    // one must begin with all keys again.
    if (!sqlite3_get_autocommit(db_)) Run(rollback_, "rollback");
    return false;
  }
  Log::Info("Preference store {}: {} value(s) that could not be stored before are stored now", path_.string(),
            unsaved_.size());
  unsaved_.clear();
  lastWriteFailed_ = false;
  if (afterDurableWrite) afterDurableWrite();
  return true;
}

bool PrefsStore::TakeCannotSaveNotice() {
  // After one true answer the later ones are false, so the user is told once. A false answer does
  // not use up the notice.
  if (noticeTaken_ || !cannotSave()) return false;
  noticeTaken_ = true;
  return true;
}

void PrefsStore::Remember(std::string_view key) {
  // Only the first change of a key in a transaction is recorded. If a key holds 5 and is set to 7
  // and then 9, undo_ keeps 5. An empty optional means that the key did not exist, and a rollback
  // removes it.
  if (depth_ == 0 || undo_.find(key) != undo_.end()) return;
  const Value* v = Find(key);
  undo_.emplace(std::string(key), v ? std::optional<Value>(*v) : std::nullopt);
}

void PrefsStore::Refuse(std::string_view what) {
  Log::Warn("Preference write of '{}' refused: its transaction has been rolled back", what);
  lastWriteFailed_ = true;
}

bool PrefsStore::Exec(const char* sql, std::string_view what) {
  if (!db_) return false;
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc == SQLITE_OK) return true;
  Log::Error("Preference store {}: {} failed: {} (SQLite code {})", path_.string(), what,
             err ? err : sqlite3_errstr(rc), rc);
  // The message is allocated by SQLite and must be released with its own function; null is
  // allowed.
  sqlite3_free(err);
  return false;
}

bool PrefsStore::Run(sqlite3_stmt* st, std::string_view what) {
  // A null statement counts as failure, which lets callers try begin or commit on a store without
  // a database. Unlike Step, it leaves bindings alone, as the statements run here have no
  // parameters.
  if (!st) return false;
  int rc = sqlite3_step(st);
  std::string msg = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) return true;
  Log::Error("Preference store {}: {} failed: {} (SQLite code {})", path_.string(), what, msg, rc);
  return false;
}

void PrefsStore::Save() {
  // Writes are committed as they happen, so this only retries waiting values and moves the log
  // into the main file. PASSIVE copies what it can without waiting for other connections.
  if (depth_ > 0 || !db_ || inMemory()) return;
  if (!Flush()) return;
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK)
    Log::Warn("Preference store {}: checkpoint failed: {} (the values are stored all the same)", path_.string(),
              sqlite3_errmsg(db_));
}

// ---------------------------------------------------------------------------------------------
// Transactions

void PrefsStore::Begin() {
  // Only the outermost call starts an SQL transaction and resets the flags; inner ones just raise
  // the depth.
  if (depth_++ > 0) return;
  doomed_ = false;
  ioFailed_ = false;
  undo_.clear();
  // A failed begin does not stop the caller. With ioFailed_ set, writes go to the cache alone and
  // End later marks them as unsaved.
  if (!Run(begin_, "begin transaction")) {
    ioFailed_ = true;
    lastWriteFailed_ = true;
  }
}

void PrefsStore::End(bool commit) {
  // An End without a matching Begin is ignored, so depth_ cannot become negative.
  if (depth_ == 0) return;
  if (--depth_ > 0) {
    if (!commit) doomed_ = true;  // an inner part gave up: so does the whole
    return;
  }
  if (commit && !doomed_) {
    // What waited from earlier failures goes in with this transaction.
    bool ok = !ioFailed_;
    // depth_ is already zero here, so Step is used and not StepWrite, which would run the hook
    // before the commit. A key that this transaction also changed is simply written once more with
    // the same cached value.
    for (auto it = unsaved_.begin(); ok && it != unsaved_.end(); ++it) {
      if (const Value* v = Find(*it)) {
        BindPut(*it, *v);
        ok = Step(put_, *it);
      } else {
        sqlite3_bind_text(del_, 1, it->data(), int(it->size()), SQLITE_STATIC);
        ok = Step(del_, *it);
      }
    }
    if (ok && Run(commit_, "commit")) {
      undo_.clear();
      unsaved_.clear();
      lastWriteFailed_ = false;
      if (afterDurableWrite) afterDurableWrite();
      return;
    }
    // Failed underneath: the file keeps none of it, the cache keeps all of it.
    if (db_ && !sqlite3_get_autocommit(db_)) Run(rollback_, "rollback");
    Log::Warn("Preference store {}: a transaction of {} change(s) could not be stored; kept in memory and "
              "stored when the store can write again", path_.string(), undo_.size());
    // undo_ names each key changed in this transaction. The old values are dropped and only the
    // keys kept, since a later Flush reads the current values from the cache.
    for (auto& [k, old] : undo_) KeepUnsaved(k);
    undo_.clear();
    ioFailed_ = false;
    lastWriteFailed_ = true;
    return;
  }
  // With commit true this point is reached only if an inner part gave up. A plain rollback by the
  // caller is not logged.
  if (commit)
    Log::Warn("Preference store {}: transaction of {} change(s) not stored, a part of it gave up", path_.string(),
              undo_.size());
  if (db_ && !sqlite3_get_autocommit(db_)) Run(rollback_, "rollback");
  // Puts the cache back to its state before the outermost Begin. Keys that were unsaved before
  // that stay in unsaved_, now with their restored values.
  for (auto& [k, old] : undo_) {
    if (old)
      cache_.insert_or_assign(k, std::move(*old));
    else if (auto it = cache_.find(k); it != cache_.end())
      cache_.erase(it);
  }
  undo_.clear();
  doomed_ = false;
  ioFailed_ = false;
}

// Holds only a reference, so the store must outlive the transaction object.
PrefsStore::Transaction::Transaction(PrefsStore& store) : store_(store) { store_.Begin(); }

void PrefsStore::Transaction::Commit() {
  // A second Commit does nothing, and the destructor then leaves the depth alone; each Begin is
  // thus matched by exactly one End.
  if (done_) return;
  done_ = true;
  store_.End(true);
}

PrefsStore::Transaction::~Transaction() {
  // Leaving the scope without Commit, through an early return or an exception, gives the
  // transaction up. If it is an inner one, the outer one is doomed with it.
  if (!done_) store_.End(false);
}

// ---------------------------------------------------------------------------------------------
// Static facade

namespace {
// Holds the facade's only store, and is empty before the first open and after Close.
std::unique_ptr<PrefsStore>& Current() {
  // The logger is made first so that it outlives the store closed at exit.
  static std::unique_ptr<PrefsStore> store = [] {
    spdlog::default_logger_raw();
    return std::unique_ptr<PrefsStore>();
  }();
  return store;
}
}  // namespace

namespace {
void ForgetTold();
}  // namespace

void PlayerPrefs::Open(const std::filesystem::path& file) {
  Current().reset();  // close first: the new file may be the same one
  Current() = PrefsStore::Open(file);
  ForgetTold();  // a bad value of this store is told again
}

void PlayerPrefs::OpenInMemory() {
  Current().reset();
  Current() = PrefsStore::OpenInMemory();
}

void PlayerPrefs::Close() { Current().reset(); }

bool PlayerPrefs::IsOpen() { return Current() && !Current()->inMemory(); }

PrefsStore& PlayerPrefs::Store() {
  // Creates a store in memory when none is open, so facade calls always have one to work on. The
  // reference is good until Open, OpenInMemory or Close replaces the store.
  auto& s = Current();
  if (!s) {
    Log::Warn("No preference store is open; preferences are kept in memory until one is");
    s = PrefsStore::OpenInMemory();
  }
  return *s;
}

namespace {
// A rule for keys that begin with prefix and end with suffix. If text holds a function it is a
// text rule and min and max are not used; otherwise the inclusive range applies.
struct Check {
  std::string prefix, suffix;
  double min = 0, max = 0;
  std::function<bool(std::string_view)> text;  // for texts; ranges otherwise
};
struct Checks {
  std::vector<Check> rules;
  std::unordered_set<std::string> told;  // keys whose bad value was logged this run
};
Checks& TheChecks() {
  // Built on first use, so rules can be registered even while other static objects are being
  // initialised.
  static Checks c;
  return c;
}
const Check* CheckOf(std::string_view key, bool text) {
  // The first match wins, so the order of the rules matters. The length test keeps prefix and
  // suffix from sharing characters: with "ab" and "bc" the key "abc" has 3 characters, fewer than
  // 4, and does not match, while "abbc" does.
  for (const Check& c : TheChecks().rules)
    if (bool(c.text) == text && key.size() >= c.prefix.size() + c.suffix.size() && key.starts_with(c.prefix) &&
        key.ends_with(c.suffix))
      return &c;
  return nullptr;
}
void ForgetTold() { TheChecks().told.clear(); }
void TellOnce(std::string_view key, const std::string& what) {
  // insert reports whether the key was new, so a value read over and over is logged just once.
  if (TheChecks().told.insert(std::string(key)).second)
    Log::Warn("PlayerPrefs: the stored value of '{}' ({}) is out of its range; the default is used", key, what);
}
std::string Shown(std::string_view s) {
  std::string out;
  // Makes a stored text fit for one log line: at most 40 bytes, with control characters shown as
  // question marks. The cast to unsigned keeps bytes above 0x7f from comparing as negative and
  // being replaced.
  for (char c : s.substr(0, 40)) out += (static_cast<unsigned char>(c) < ' ' || c == 0x7f) ? '?' : c;
  return s.size() > 40 ? out + "..." : out;
}
}  // namespace

void PlayerPrefs::CheckRange(std::string prefix, std::string suffix, double min, double max) {
  auto& rules = TheChecks().rules;
  // Registering the same pattern again replaces its old range. This has to happen before prefix
  // and suffix are moved from.
  std::erase_if(rules, [&](const Check& c) { return !c.text && c.prefix == prefix && c.suffix == suffix; });
  // Exact keys and longer patterns first, so they win over a broader one.
  rules.push_back({std::move(prefix), std::move(suffix), min, max, {}});
  // The combined length ranks the patterns: an exact key "vol_music" with 9 characters comes
  // before the prefix "vol_" with 4. Being stable, the sort leaves rules of equal length in the
  // order they were registered.
  std::stable_sort(rules.begin(), rules.end(), [](const Check& a, const Check& b) {
    return a.prefix.size() + a.suffix.size() > b.prefix.size() + b.suffix.size();
  });
}

void PlayerPrefs::CheckText(std::string key, std::function<bool(std::string_view)> ok) {
  auto& rules = TheChecks().rules;
  std::erase_if(rules, [&](const Check& c) { return c.text && c.prefix == key; });
  rules.push_back({std::move(key), "", 0, 0, std::move(ok)});
}

void PlayerPrefs::ClearChecks() {
  TheChecks().rules.clear();
  TheChecks().told.clear();
}

int PlayerPrefs::GetInt(std::string_view key, int def) {
  const int v = Store().GetInt(key, def);
  // The stored value is not corrected, only hidden from the caller. With a range of 0 to 10, a
  // stored 42 and a default of 5, the result is 5. A default outside the range is returned without
  // a message, as a missing key gives just that value.
  if (const Check* c = CheckOf(key, false); c && (double(v) < c->min || double(v) > c->max) && v != def) {
    TellOnce(key, std::to_string(v));
    return def;
  }
  return v;
}
void PlayerPrefs::SetInt(std::string_view key, int v) { Store().SetInt(key, v); }
float PlayerPrefs::GetFloat(std::string_view key, float def) {
  const float v = Store().GetFloat(key, def);
  const Check* c = CheckOf(key, false);
  // Infinities and NaN are turned down even without a rule. NaN needs the explicit test, because
  // its comparisons with both limits are false and it would pass as in range.
  if (!std::isfinite(v) || (c && (double(v) < c->min || double(v) > c->max))) {
    if (std::isfinite(v) && v == def) return v;
    TellOnce(key, std::to_string(v));
    return def;
  }
  return v;
}
void PlayerPrefs::SetFloat(std::string_view key, float v) { Store().SetFloat(key, v); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view def) {
  std::string v = Store().GetString(key, def);
  // The check function runs only on a text that differs from the default, so it is not called for
  // a missing key.
  if (const Check* c = CheckOf(key, true); c && v != def && !c->text(v)) {
    TellOnce(key, "'" + Shown(v) + "'");
    return std::string(def);
  }
  return v;
}
void PlayerPrefs::SetString(std::string_view key, std::string_view v) { Store().SetString(key, v); }
// Looks only at whether the key is there. It can be true for a value that the getters replace with
// the default because of a rule.
bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
void PlayerPrefs::Save() { Store().Save(); }

}  // namespace platform
