// Values, types, transactions and the static facade of the preference store.
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "prefs/PrefsTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using platform::PlayerPrefs;
using platform::PrefsStore;
using prefs_test::TempDir;

namespace {

// Each test writes through a PrefsStore, closes it and opens the same file again, so a value
// counts as stored only once it has been read back from disk. The fixture gives every test a new
// folder and a path in it where nothing exists yet. Reopen destroys the old store before it opens
// the next, so two stores never hold the file at once in these tests. Checks made before a Reopen
// look at the running store, those after it at the file. The facade test works on one static store
// shared by the whole process, so it closes that store at both ends.
class PrefsStoreTest : public ::testing::Test {
 protected:
  // Declared before file, whose initializer uses it: members are built in the order of
  // declaration.
  TempDir dir;
  std::filesystem::path file = dir / "prefs.db";

  std::unique_ptr<PrefsStore> Reopen(std::unique_ptr<PrefsStore>& s) {
    // Must come before Open. In a plain assignment from Open the old store would still be alive
    // while the new one opened the file.
    s.reset();
    return PrefsStore::Open(file);
  }
};

TEST_F(PrefsStoreTest, ValuesOfEveryTypeSurviveAReopen) {
  // The length is given because a std::string built from the bare literal would stop at the nul
  // and hold only "a".
  const std::string withNul("a\0b", 3);
  const std::string sqlLike = "it's\"; DROP TABLE prefs; --";
  auto s = PrefsStore::Open(file);
  ASSERT_FALSE(s->inMemory());
  s->SetInt("Gems", 125);
  s->SetInt("Level.007.StarsCount", 3);
  s->SetInt("Min", INT_MIN);
  s->SetInt("Max", INT_MAX);
  s->SetFloat("Volume", 0.35f);
  // The smallest positive float: rounding it to zero anywhere on the way to the file and back
  // would show.
  s->SetFloat("Tiny", std::numeric_limits<float>::denorm_min());
  s->SetFloat("Inf", std::numeric_limits<float>::infinity());
  s->SetFloat("NaN", std::numeric_limits<float>::quiet_NaN());
  s->SetString("Name", "Zoë ✨ 星");
  s->SetString("Empty", "");
  s->SetString("WithNul", withNul);
  s->SetString(sqlLike, sqlLike);
  s->SetInt("", 7);
  EXPECT_FALSE(s->lastWriteFailed());

  // Run twice with the same expectations, on the store that took the values and then on one that
  // knows them only from the file.
  auto check = [&](const PrefsStore& p) {
    EXPECT_EQ(p.GetInt("Gems"), 125);
    EXPECT_EQ(p.GetInt("Level.007.StarsCount"), 3);
    EXPECT_EQ(p.GetInt("Min"), INT_MIN);
    EXPECT_EQ(p.GetInt("Max"), INT_MAX);
    EXPECT_EQ(p.GetFloat("Volume"), 0.35f);
    EXPECT_EQ(p.GetFloat("Tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(p.GetFloat("Inf"), std::numeric_limits<float>::infinity());
    // NaN equals nothing, itself included, so EXPECT_EQ cannot be used. The default of 1 makes a
    // missing key fail too.
    EXPECT_TRUE(std::isnan(p.GetFloat("NaN", 1)));
    EXPECT_EQ(p.GetString("Name"), "Zoë ✨ 星");
    EXPECT_TRUE(p.HasKey("Empty"));
    // The default differs from the stored text, so an empty value that was taken for a missing one
    // would come back as "def".
    EXPECT_EQ(p.GetString("Empty", "def"), "");
    EXPECT_EQ(p.GetString("WithNul"), withNul);
    EXPECT_EQ(p.GetString(sqlLike), sqlLike);
    EXPECT_EQ(p.GetInt(""), 7);
    // One key for each of the thirteen Sets above; none may merge with another or be dropped.
    EXPECT_EQ(p.Keys().size(), 13u);
  };
  check(*s);
  s = Reopen(s);
  check(*s);
}

// A key holds one typed value: other types read as the caller's default, and a Set of
// another type replaces the value, in the file as well as in memory.
TEST_F(PrefsStoreTest, AKeyHoldsOneTypedValue) {
  auto s = PrefsStore::Open(file);
  s->SetInt("i", 4);
  s->SetFloat("f", 2.5f);
  s->SetString("s", "12");
  s->SetInt("changes", 9);
  s->SetString("changes", "nine");

  // The defaults asked for differ from the stored values, so a conversion would show: "i" holds 4,
  // and GetFloat must give -1, not 4. The Reopen at the end of the first pass makes the second one
  // read what the file kept.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "before reopen" : "after reopen");
    EXPECT_EQ(s->GetInt("i", -1), 4);
    EXPECT_EQ(s->GetFloat("i", -1.f), -1.f);
    EXPECT_EQ(s->GetString("i", "d"), "d");
    EXPECT_EQ(s->GetInt("f", -1), -1);
    EXPECT_EQ(s->GetFloat("f", -1.f), 2.5f);
    EXPECT_EQ(s->GetInt("s", -1), -1);  // no parsing of strings
    EXPECT_EQ(s->GetString("changes"), "nine");
    EXPECT_EQ(s->GetInt("changes", -1), -1);
    EXPECT_EQ(s->GetInt("absent", 42), 42);
    EXPECT_EQ(s->GetFloat("absent", 1.5f), 1.5f);
    EXPECT_EQ(s->GetString("absent", "x"), "x");
    EXPECT_FALSE(s->HasKey("absent"));
    s = Reopen(s);
  }
}

TEST_F(PrefsStoreTest, DeleteKeyAndDeleteAllLastAcrossAReopen) {
  auto s = PrefsStore::Open(file);
  s->SetInt("Gems", 5);
  s->SetInt("Lives", 3);
  s->SetString("Name", "x");
  s->DeleteKey("Gems");
  // Deleting an absent key changes nothing and must not count as a failed write.
  s->DeleteKey("never there");
  EXPECT_FALSE(s->lastWriteFailed());
  s = Reopen(s);
  EXPECT_FALSE(s->HasKey("Gems"));
  EXPECT_EQ(s->GetInt("Gems", -1), -1);
  EXPECT_TRUE(s->HasKey("Lives"));

  s->DeleteAll();
  EXPECT_TRUE(s->Keys().empty());
  // Written after DeleteAll so that the reopened file shows two things: the old keys stay away,
  // and the emptied store still takes writes.
  s->SetInt("After", 1);
  s = Reopen(s);
  EXPECT_EQ(s->Keys(), std::vector<std::string>{"After"});
}

TEST_F(PrefsStoreTest, CommittedTransactionIsStoredWhole) {
  auto s = PrefsStore::Open(file);
  s->SetInt("Gems", 1);
  s->SetInt("Stale", 1);
  {
    PrefsStore::Transaction t(*s);
    s->SetInt("Gems", 200);
    s->SetString("Name", "cloud");
    s->DeleteKey("Stale");
    EXPECT_EQ(s->GetInt("Gems"), 200);  // visible inside the transaction
    // Has to run before the block ends, because a Transaction destroyed without Commit drops its
    // changes.
    t.Commit();
  }
  EXPECT_FALSE(s->lastWriteFailed());
  s = Reopen(s);
  EXPECT_EQ(s->GetInt("Gems"), 200);
  EXPECT_EQ(s->GetString("Name"), "cloud");
  EXPECT_FALSE(s->HasKey("Stale"));
}

// Without Commit nothing of the transaction stays, in memory or in the file, whatever kind of
// change it held.
TEST_F(PrefsStoreTest, TransactionWithoutCommitLeavesNothing) {
  auto s = PrefsStore::Open(file);
  s->SetInt("Gems", 1);
  s->SetFloat("Volume", 0.5f);
  s->SetString("Name", "before");
  // The key count catches leftovers that the named checks would miss.
  auto expectBefore = [](const PrefsStore& p) {
    EXPECT_EQ(p.GetInt("Gems"), 1);
    EXPECT_EQ(p.GetFloat("Volume"), 0.5f);
    EXPECT_EQ(p.GetString("Name"), "before");
    EXPECT_FALSE(p.HasKey("New"));
    EXPECT_EQ(p.Keys().size(), 3u);
  };
  {
    PrefsStore::Transaction t(*s);
    s->SetInt("Gems", 2);
    // A second change to the same key: giving up must lead back to 1, the value before the
    // transaction, and not to the 2 in between.
    s->SetInt("Gems", 3);
    s->SetInt("Volume", 9);  // type change
    s->DeleteKey("Name");
    s->SetInt("New", 1);
    s->DeleteAll();
    // Set after DeleteAll, so the rollback has to replace a new value as well as bring back the
    // deleted keys.
    s->SetString("Name", "after");
  }
  expectBefore(*s);
  EXPECT_FALSE(s->lastWriteFailed());  // giving up is not a failed write
  s = Reopen(s);
  expectBefore(*s);
}

// Nested transactions join the outermost one; either level giving up drops the lot.
TEST_F(PrefsStoreTest, NestedTransactionsJoinTheOutermost) {
  auto s = PrefsStore::Open(file);
  {  // both commit
    PrefsStore::Transaction outer(*s);
    s->SetInt("a", 1);
    {
      PrefsStore::Transaction inner(*s);
      s->SetInt("b", 1);
      inner.Commit();
    }
    outer.Commit();
  }
  {  // inner commits, outer gives up
    PrefsStore::Transaction outer(*s);
    s->SetInt("a", 2);
    {
      PrefsStore::Transaction inner(*s);
      s->SetInt("b", 2);
      inner.Commit();
    }
  }
  // The inner Commit alone stored nothing: both keys still hold 1 from the first block, not the 2
  // written in the second.
  EXPECT_EQ(s->GetInt("a"), 1);
  EXPECT_EQ(s->GetInt("b"), 1);
  {  // inner gives up, outer would commit
    platform::LogCapture log;
    PrefsStore::Transaction outer(*s);
    s->SetInt("a", 3);
    { PrefsStore::Transaction inner(*s); s->SetInt("b", 3); }
    s->SetInt("c", 3);  // refused: the transaction is already lost
    EXPECT_TRUE(s->lastWriteFailed());
    EXPECT_FALSE(s->HasKey("c"));
    // Commit cannot rescue a transaction whose inner part gave up. It leaves a log line instead,
    // and the reopened file below still has 1 for "a" and "b".
    outer.Commit();
    EXPECT_TRUE(log.Contains("refused"));
    EXPECT_TRUE(log.Contains("not stored"));
  }
  s = Reopen(s);
  EXPECT_EQ(s->GetInt("a"), 1);
  EXPECT_EQ(s->GetInt("b"), 1);
  EXPECT_FALSE(s->HasKey("c"));
  s->SetInt("c", 4);  // the store is usable again
  EXPECT_FALSE(s->lastWriteFailed());
  s = Reopen(s);
  EXPECT_EQ(s->GetInt("c"), 4);
}

TEST_F(PrefsStoreTest, SaveIsHarmlessAnywhere) {
  auto s = PrefsStore::Open(file);
  s->Save();
  s->SetInt("Gems", 5);
  s->Save();
  {
    PrefsStore::Transaction t(*s);
    s->SetInt("Gems", 6);
    // Falls inside the open transaction, which must carry on: the Set and the Commit after it
    // still have to work.
    s->Save();
    s->SetInt("Lives", 2);
    t.Commit();
  }
  s->Save();
  EXPECT_FALSE(s->lastWriteFailed());
  s = Reopen(s);
  EXPECT_EQ(s->GetInt("Gems"), 6);
  EXPECT_EQ(s->GetInt("Lives"), 2);
}

// A path that can never be a database file still gives a working store, in memory.
TEST_F(PrefsStoreTest, UnopenableFileFallsBackToMemory) {
  // Done before Open, so that SQLite meets a folder at the path and cannot make a file there.
  std::filesystem::create_directories(file);  // a folder where the file should be
  platform::LogCapture log;
  auto s = PrefsStore::Open(file);
  EXPECT_TRUE(s->inMemory());
  EXPECT_TRUE(log.Contains("kept in memory"));
  s->SetInt("Gems", 3);
  EXPECT_EQ(s->GetInt("Gems"), 3);
  EXPECT_TRUE(std::filesystem::is_directory(file));  // left alone
}

TEST_F(PrefsStoreTest, FacadeUsesMemoryUntilOpenedAndSaysSoOnce) {
  // The static store may be left over from an earlier test in the same process; the test needs to
  // start with none open.
  PlayerPrefs::Close();
  platform::LogCapture log;
  EXPECT_FALSE(PlayerPrefs::IsOpen());
  PlayerPrefs::SetInt("Gems", 9);
  EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 9);
  PlayerPrefs::Save();
  // SetInt, GetInt and Save all ran without an open store, yet the message comes once and not
  // three times.
  EXPECT_EQ(log.Count("No preference store is open"), 1u);

  PlayerPrefs::Open(file);  // the values in memory are not carried over
  EXPECT_TRUE(PlayerPrefs::IsOpen());
  EXPECT_FALSE(PlayerPrefs::HasKey("Gems"));
  PlayerPrefs::SetInt("Gems", 10);
  PlayerPrefs::SetFloat("Volume", 0.25f);
  PlayerPrefs::SetString("Name", "p");
  PlayerPrefs::DeleteKey("Name");
  EXPECT_EQ(PlayerPrefs::Store().path(), file);

  // A different, new file, so "Gems" is absent here, while the 10 stays in the first file and is
  // found again below.
  PlayerPrefs::Open(dir / "other.db");  // replaces the store
  EXPECT_FALSE(PlayerPrefs::HasKey("Gems"));

  PlayerPrefs::Open(file);
  EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 10);
  EXPECT_EQ(PlayerPrefs::GetFloat("Volume"), 0.25f);
  EXPECT_EQ(PlayerPrefs::GetString("Name", "gone"), "gone");
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("Gems"));
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::IsOpen());
  // Still one message for the whole test: the calls made while a store was open added none.
  EXPECT_EQ(log.Count("No preference store is open"), 1u);
}

}  // namespace
