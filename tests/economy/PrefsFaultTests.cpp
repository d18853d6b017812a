// A damaged preference file and a full disk: the game runs on, loses nothing it had, logs.
#include "economy/EconomyFixture.h"

#include "prefs/FaultyDisk.h"

#include <fstream>
#include <iterator>

namespace economy_test {
namespace {

namespace Shop = Quillet::Scripts::Shop;

// A returning player with 100 gems and 4 lives adds 450, spends a life and buys a bomb for 50, so
// play must hold 500 gems, 3 lives and 1 bomb although no write reaches the file. After Heal the
// test looks at the file, saves again and reopens it, which checks memory and disk separately.
TEST(FullDisk, GameRunsOnAndLosesNothing) {
  prefs_test::FaultyDisk disk;  // made before the store is opened
  EconomyWorld w;
  w.Returning(100, 4);
  InitScript* e = w.Economy();
  w.Counter();
  ASSERT_TRUE(w.ClockReady());

  platform::LogCapture log;
  disk.Full();
  // The balance becomes 100 + 450 = 550 here, the amount named in the warning checked below; the
  // purchase then takes it to 500.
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
  disk.Heal();
  {
    // A second handle reads the file itself, since PlayerPrefs would answer with the newer values
    // it holds. The block drops the handle before the next save.
    auto file = platform::PrefsStore::Open(w.prefsFile);
    EXPECT_EQ(file->GetInt("Gems"), 100);
    EXPECT_EQ(file->GetInt("Lifes"), 4);
    EXPECT_EQ(file->GetInt("Bomb"), 0);
  }
  // This pause is the storing point that writes the waiting values; only a save that went through
  // clears cannotSave.
  InitScript::ApplicationPause(true);
  EXPECT_FALSE(PlayerPrefs::Store().cannotSave());
  // The engine goes and the store is opened anew, so the values below must come from the file and
  // not from what play still held.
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
         // The whole file is already in bytes, and the reader is closed before the same path is
         // opened again with trunc, which empties it.
         in.close();
         std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
       }}};
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    EconomyWorld w(false);
    {
      // The store is filled and its handle released before the damage is done, and PlayerPrefs
      // opens the file only afterwards.
      auto s = platform::PrefsStore::Open(w.prefsFile);
      platform::PrefsStore::Transaction t(*s);
      // The launch flag and 900 gems describe a returning player, so finding 20 gems later shows
      // that nothing of the old store was taken over.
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
    // rfind with position 0 is a prefix test: only names that begin with the marker count,
    // whatever suffix follows.
    for (const auto& f : std::filesystem::directory_iterator(w.dir.path()))
      if (f.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1) << "the damaged file is kept for a look";
  }
}

}  // namespace
}  // namespace economy_test
