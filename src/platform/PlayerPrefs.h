#pragma once
// The player's preference store: typed key-values (gems, lives, "Level.007.StarsCount", best
// scores, ...) kept in one SQLite file.
//
// - A key holds one value of one type (int, float or string). Reading it as another type
//   gives the caller's default; setting it with another type replaces it.
// - Every Set/Delete is durable when it returns (WAL journal, synchronous=FULL), each in its
//   own transaction unless a Transaction is open.
// - Gets are answered from an in-memory copy. A write that fails (disk full, I/O error,
//   read-only file) is logged with the key and SQLite's message; the new value stays in the
//   copy (the game goes on with it) and the key is kept as unsaved. Every later write and
//   every Save() first tries to store all unsaved keys in one transaction, so values that
//   belong together still reach the file together; closing the store tries once more.
//   cannotSave() tells whether something is (or, for a file that could not be opened at
//   all, everything is) kept in memory only.
// - A file that fails PRAGMA integrity_check, or is not a database at all, is moved aside to
//   "<file>.corrupt-<UTC yyyymmdd-hhmmss>" (with its -wal/-shm), the log says so, and a fresh
//   empty store takes its place. Nothing is ever overwritten.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class PrefsStore {
 public:
  // Opens (creates) the file and its folder. Never fails: when the file cannot be opened at
  // all (no such folder can be made, permissions), the error is logged and the store lives in
  // memory only for this run (inMemory() is then true).
  static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& file);
  // A store that keeps nothing after it is closed.
  static std::unique_ptr<PrefsStore> OpenInMemory();

  ~PrefsStore();  // every Transaction on the store must have ended before
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int GetInt(std::string_view key, int def = 0) const;
  void SetInt(std::string_view key, int v);
  float GetFloat(std::string_view key, float def = 0) const;
  void SetFloat(std::string_view key, float v);
  std::string GetString(std::string_view key, std::string_view def = "") const;
  void SetString(std::string_view key, std::string_view v);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Every write is already durable; this stores what is unsaved (after a failed write)
  // and folds the journal back into the file (a checkpoint). Harmless at any time, and a
  // no-op inside a Transaction.
  void Save();

  // Writes that belong together (a cloud load): all of them are stored or none.
  // A Transaction made while another is open on the same store joins it; the outermost one
  // decides. An inner one destroyed without Commit() dooms the whole transaction, and so does
  // a rollback: the outermost end then puts every value back. Writes asked for after that
  // are refused (logged). A write or commit that fails underneath (disk full) is not a
  // rollback: the file keeps none of the transaction, the copy keeps all of it, and its
  // keys are unsaved until they can be stored together.
  class Transaction {
   public:
    explicit Transaction(PrefsStore& store);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();
    ~Transaction();  // rolls back unless committed

   private:
    PrefsStore& store_;
    bool done_ = false;
  };

  // Whether the latest write (Set, Delete, DeleteAll, or the commit of the outermost
  // Transaction) failed to reach the file. Cleared by the next write that succeeds.
  bool lastWriteFailed() const { return lastWriteFailed_; }
  // Keys whose value (or removal) is in the copy but not yet in the file.
  size_t unsavedCount() const { return unsaved_.size(); }
  // Progress is not being saved: something is unsaved, or the file could not be opened
  // and the store lives in memory for this run.
  bool cannotSave() const { return !unsaved_.empty() || (memoryOnly_ && !path_.empty()); }
  // True once per opened store, the first time it is asked while cannotSave() holds:
  // the player is told once.
  bool TakeCannotSaveNotice();
  // The file; empty for a store that lives in memory.
  const std::filesystem::path& path() const { return path_; }
  bool inMemory() const { return path_.empty() || memoryOnly_; }
  std::vector<std::string> Keys() const;  // in no particular order

  // Called after every write that has reached the file (a single write, or the commit of
  // the outermost Transaction). For crash tests, which end the program there.
  static std::function<void()> afterDurableWrite;

 private:
  using Value = std::variant<int, float, std::string>;
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
  enum class OpenResult { Ok, Unusable, Failed };

  PrefsStore() = default;
  OpenResult Connect(const std::string& name, bool isFile, std::string& why);
  bool PrepareStatements(std::string& why);
  int LoadCache(std::string& why);  // an SQLite result code
  void Disconnect();

  const Value* Find(std::string_view key) const;
  void Write(std::string_view key, Value v);
  void BindPut(std::string_view key, const Value& v);
  bool Step(sqlite3_stmt* st, std::string_view what);        // one statement, logged when it fails
  bool StepWrite(sqlite3_stmt* st, std::string_view what);   // a write of its own or in a Transaction
  void KeepUnsaved(std::string_view key);
  // Stores every unsaved key in one transaction; true when nothing is left unsaved.
  bool Flush();
  void Remember(std::string_view key);  // keeps the value before the first change in a transaction
  void Refuse(std::string_view what);   // a write asked for in a doomed transaction
  bool Exec(const char* sql, std::string_view what);
  bool Run(sqlite3_stmt* st, std::string_view what);
  void Begin();
  void End(bool commit);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  sqlite3_stmt* delAll_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  std::filesystem::path path_;
  bool memoryOnly_ = false;
  Cache cache_;
  bool lastWriteFailed_ = false;
  std::unordered_set<std::string, KeyHash, std::equal_to<>> unsaved_;
  bool noticeTaken_ = false;

  // Open transaction: depth of nested Transactions, whether it is doomed, and the values the
  // keys it changed had before it (nullopt: the key was absent), to put the cache back.
  int depth_ = 0;
  bool doomed_ = false;
  bool ioFailed_ = false;  // a write or the begin failed underneath: the rest stays in the copy
  std::unordered_map<std::string, std::optional<Value>, KeyHash, std::equal_to<>> undo_;
};

// The game's preference API: static calls backed by one open store. Before Open (or after
// Close) the calls use a store in memory, and the log says so once.
struct PlayerPrefs {
  // Replaces the current store (closing it first). No Transaction on the old store may be
  // open, and references from Store() to it are no longer valid.
  static void Open(const std::filesystem::path& file);
  // Replaces the current store with an empty one kept in memory (a headless play that must
  // not see or touch any player's data).
  static void OpenInMemory();
  static void Close();
  static bool IsOpen();  // a file store is open
  static PrefsStore& Store();

  static int GetInt(std::string_view key, int def = 0);
  static void SetInt(std::string_view key, int v);
  static float GetFloat(std::string_view key, float def = 0);
  static void SetFloat(std::string_view key, float v);
  static std::string GetString(std::string_view key, std::string_view def = "");
  static void SetString(std::string_view key, std::string_view v);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();

  // Stored values are checked when read. A key (or every key with that prefix and suffix)
  // may be given its range; a stored value outside it (or a float that is not finite, or a
  // text the check refuses) reads as the caller's default, is left in the store as it is
  // (nothing else is reset), and the log says so once per key and opened store. A key of another
  // type reads as the default, as always. A later rule for the same key replaces the former.
  static void CheckRange(std::string prefix, std::string suffix, double min, double max);
  static void CheckRange(std::string key, double min, double max) { CheckRange(std::move(key), "", min, max); }
  static void CheckText(std::string key, std::function<bool(std::string_view)> ok);
  static void ClearChecks();

  // Writes that belong together on the open store: all of them are stored or none (see
  // PrefsStore::Transaction). Nested ones join the outermost.
  class Transaction {
   public:
    Transaction() : t_(Store()) {}
    void Commit() { t_.Commit(); }
   private:
    PrefsStore::Transaction t_;
  };
};

}  // namespace platform
