// The cloud save: the "|" record built from and written to the preference store, and the
// upload, download and sign-in paths with their dialogs, against the local saved games.
#include "online/OnlineFixture.h"

#include "online/OnlineTexts.h"

namespace online_test {
namespace {

using platform::SavedGameRequestStatus;
using Quillet::Scripts::Online::ApplyCloudRecord;
using Quillet::Scripts::Online::BuildCloudRecord;
using Quillet::Scripts::Online::LatestReachedLevel;
using Quillet::Scripts::Online::ParseCloudRecord;
namespace texts = Quillet::Scripts::Online;

// Stores the stars of levels 1 .. n - 1, so that levels 1 .. n are open.
void OpenLevels(int n, int stars = 1) {
  // Level n itself gets no stars: OpenLevels(8, 2) gives two stars to levels 1 to 7, and
  // LatestReachedLevel then answers 8.
  for (int level = 1; level < n; ++level) PlayerPrefs::SetInt(StarsKey(level), stars);
}

// A record is twelve numbers followed by one stars and score pair per unlocked level, with a bar
// after every field. The twelfth number is the level count and the pairs start at index 0, so a
// count of 3 carries indexes 0, 1 and 2 as 0|0, 3|1500 and 2|900. Level 3 is open, but its own
// stars and score are not carried.
TEST(CloudRecord, TheExampleRecordIsBuiltFromItsValues) {
  OnlineWorld w({.screens = false, .services = false});
  PlayerPrefs::SetInt("Lauched", 1);
  PlayerPrefs::SetInt("Gems", 120);
  PlayerPrefs::SetInt("ExtraMoves", 2);
  PlayerPrefs::SetInt("Marmalade", 1);
  PlayerPrefs::SetInt(StarsKey(1), 3);
  PlayerPrefs::SetInt(ScoreKey(1), 1500);
  PlayerPrefs::SetInt(StarsKey(2), 2);
  PlayerPrefs::SetInt(ScoreKey(2), 900);
  // Carried by nothing: lives, the free move, sound.
  PlayerPrefs::SetInt("Lifes", 4);
  // Neither 4 nor 7 occurs in the expected record, so either value leaking in would break the
  // exact comparison below.
  PlayerPrefs::SetInt("FreeMove", 7);
  PlayerPrefs::SetInt("Sound", 0);
  ASSERT_EQ(LatestReachedLevel(), 3) << "levels 1 and 2 won open level 3";
  const std::string record = BuildCloudRecord(LatestReachedLevel());
  EXPECT_EQ(record, "1|120|2|0|0|0|0|0|0|1|0|3|0|0|3|1500|2|900|");
  // Three unlocked levels: 18 fields, then the empty one after the final "|".
  EXPECT_EQ(std::count(record.begin(), record.end(), '|'), 18);
  // The bar closes a field rather than separating two. The parser relies on this and refuses a
  // record without the last one.
  EXPECT_EQ(record.back(), '|');
  EXPECT_EQ(BuildCloudRecord(0), "1|120|2|0|0|0|0|0|0|1|0|0|") << "no level entries";
}

TEST(CloudRecord, ADownloadOverMoreLocalLevelsDeletesTheExtraOnesAndLeavesLivesAndFreeMoves) {
  OnlineWorld w({.screens = false, .services = false});
  OpenLevels(8, 2);
  // Index 0 is included because a record carries a pair for it too.
  for (int k = 0; k < 8; ++k) PlayerPrefs::SetInt(ScoreKey(k), 100 * k);
  PlayerPrefs::SetInt("Lifes", 3);
  PlayerPrefs::SetInt("FreeMove", 4);
  PlayerPrefs::SetInt("RestLifeTimer", 77);
  ASSERT_EQ(LatestReachedLevel(), 8);

  // The world was built without the start-up component, so it is added here before
  // CloudPrefsManager::Instance is used.
  InitGoogleService* s = w.engine->scene().CreateObject("S")->AddComponent<InitGoogleService>();
  ASSERT_TRUE(s);
  // The device has reached level 8 and this record only level 3, so loading must remove progress
  // as well as overwrite it.
  ASSERT_TRUE(CloudPrefsManager::Instance->LoadSaveString("1|55|0|0|0|0|0|0|0|0|0|3|0|0|3|1500|1|900|"));
  EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 55);
  EXPECT_EQ(PlayerPrefs::GetInt("OpenLevel"), 3);
  EXPECT_EQ(PlayerPrefs::GetInt(StarsKey(1)), 3);
  EXPECT_EQ(PlayerPrefs::GetInt(ScoreKey(2)), 900);
  // The record ends at index 2 and the local keys at 7, so both keys of 3 to 7 have to go. HasKey
  // is asked because a key left behind with the value 0 would be a different state from a deleted
  // one.
  for (int k = 3; k < 8; ++k) {
    EXPECT_FALSE(PlayerPrefs::HasKey(StarsKey(k))) << k;
    EXPECT_FALSE(PlayerPrefs::HasKey(ScoreKey(k))) << k;
  }
  EXPECT_EQ(PlayerPrefs::GetInt("Lifes"), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("FreeMove"), 4);
  EXPECT_EQ(PlayerPrefs::GetInt("RestLifeTimer"), 77);

  // A record reaching further than the device deletes nothing.
  PlayerPrefs::SetInt(ScoreKey(2), 900);
  // The count of 5 is above the local reach of 3, so there is no surplus to delete. The last pair,
  // 1|4, belongs to index 4 and gives it the score 4.
  ASSERT_TRUE(CloudPrefsManager::Instance->LoadSaveString("1|55|0|0|0|0|0|0|0|0|0|5|0|0|3|1|2|2|1|3|1|4|"));
  EXPECT_EQ(PlayerPrefs::GetInt("OpenLevel"), 5);
  EXPECT_EQ(PlayerPrefs::GetInt(ScoreKey(4)), 4);
}

// Loading has to be all or nothing: the whole record is checked before the first value is stored,
// since a fault may sit in the last field, after good values for gems and levels.
TEST(CloudRecord, ARecordThatDoesNotParseChangesNothing) {
  OnlineWorld w({.screens = false, .services = false});
  OpenLevels(4, 2);
  PlayerPrefs::SetInt("Gems", 42);
  PlayerPrefs::SetInt(ScoreKey(3), 333);
  struct Case {
    const char* name;
    std::string record;
  };
  // The count decides how many fields must follow: a count of 3 needs six more, so 0|0|3|1500| is
  // two short, while a count of 1 with two pairs is two over. Numbers must also be in their plain
  // form, which rules out 03 and -0.
  const Case cases[] = {
      {"empty (a saved game never written)", ""},
      {"a field that is not a number", "1|12x|0|0|0|0|0|0|0|0|0|1|0|0|"},
      {"a blank field", "1||0|0|0|0|0|0|0|0|0|1|0|0|"},
      {"too few fields", "1|120|2|0|0|0|0|0|0|1|0|"},
      {"too few level entries", "1|120|2|0|0|0|0|0|0|1|0|3|0|0|3|1500|"},
      {"more fields than the count gives", "1|120|2|0|0|0|0|0|0|1|0|1|0|0|9|9|"},
      {"no final bar", "1|120|2|0|0|0|0|0|0|1|0|1|0|0"},
      {"a negative count", "1|120|2|0|0|0|0|0|0|1|0|-1|"},
      {"a number out of range", "1|99999999999|2|0|0|0|0|0|0|1|0|0|"},
      {"a lone minus", "1|-|2|0|0|0|0|0|0|1|0|0|"},
      {"a padded number", "1|120|2|0|0|0|0|0|0|1|0|1|03|50|"},
      {"a minus zero", "1|-0|2|0|0|0|0|0|0|1|0|0|"},
      // Values no player can have are not believed.
      {"negative gems", "0|-5|0|0|0|0|0|0|0|0|0|0|"},
      {"gems past the most a player holds", "0|1000000000|0|0|0|0|0|0|0|0|0|0|"},
      {"a first-launch flag of 2", "2|0|0|0|0|0|0|0|0|0|0|0|"},
      {"ten thousand bombs", "1|0|0|0|0|0|10000|0|0|0|0|0|"},
      {"four stars", "1|0|0|0|0|0|0|0|0|0|0|1|4|10|"},
      {"a negative score", "1|0|0|0|0|0|0|0|0|0|0|1|3|-1|"},
      {"more levels than the game can have", [] {
         // The text has exactly as many pairs as its count announces, and each pair is valid, so
         // only the limit on the number of levels can refuse it.
         std::string t = "1|0|0|0|0|0|0|0|0|0|0|100000|";
         for (int k = 0; k < 100000; ++k) t += "0|0|";
         return t;
       }()},
  };
  InitGoogleService* s = w.engine->scene().CreateObject("S")->AddComponent<InitGoogleService>();
  ASSERT_TRUE(s);
  // The number of stored keys reveals a load that added or deleted entries, which the three values
  // checked in the loop would not show.
  const auto before = PlayerPrefs::Store().Keys().size();
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseCloudRecord(c.record, &why)) << c.name;
    // A refusal has to give its reason. The string is new for each case, so a reason from the
    // previous one cannot satisfy this check.
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_FALSE(CloudPrefsManager::Instance->LoadSaveString(c.record)) << c.name;
    EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 42) << c.name;
    EXPECT_EQ(PlayerPrefs::GetInt(ScoreKey(3)), 333) << c.name;
    EXPECT_EQ(PlayerPrefs::GetInt(StarsKey(1)), 2) << c.name;
    EXPECT_EQ(PlayerPrefs::Store().Keys().size(), before) << c.name;
  }
  // The smallest good record, and every value at the top of its range.
  auto r = ParseCloudRecord("0|0|0|0|0|0|0|0|0|0|0|0|");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->levels.empty());
  // These are the accepted neighbours of refused values above: 999999999 gems against 1000000000,
  // 9999 of an item against 10000, and 3 stars against 4. The score may use the whole positive
  // range of a 32-bit int.
  r = ParseCloudRecord("1|999999999|9999|9999|9999|9999|9999|9999|9999|9999|9999|1|3|2147483647|");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->values[1], 999999999);
  EXPECT_EQ(r->levels.at(0), (std::pair<int, int>{3, 2147483647}));
}

// ---- Upload, download, sign-in -------------------------------------------------------------

TEST(CloudSave, AnUploadWritesTheRecordWithItsDescriptionAndADownloadReadsItBack) {
  OnlineWorld w;
  w.Frames(3);   // the silent sign-in at start
  ASSERT_TRUE(w.cloud().IsLogin());
  EXPECT_FALSE(w.DialogShown()) << "a silent sign-in shows no dialog";
  EXPECT_TRUE(w.log.Contains("登陆成功"));
  // Levels 1 to 3 are open now, so the uploaded record has a count of 3 and ends with the pair of
  // index 2.
  OpenLevels(3);
  PlayerPrefs::SetInt("Gems", 321);
  PlayerPrefs::SetInt(ScoreKey(1), 1500);

  CloudPrefsManager::UpLoadPrefs();
  // The busy indicator is up as soon as the call returns; the outcome arrives in a later frame,
  // which is why frames are run before the dialog is read.
  EXPECT_TRUE(w.LoadingShown());
  w.Frames(3);
  EXPECT_FALSE(w.LoadingShown());
  ASSERT_TRUE(w.DialogShown());
  EXPECT_EQ(w.Dialog(), "Saved successfully");
  std::ifstream meta(w.games->folder() / "Glimmerdale.json");
  const auto description = nlohmann::json::parse(meta)["description"].get<std::string>();
  // This must stop the test on a short description, because index 7 is read below.
  ASSERT_GT(description.size(), 7u);
  EXPECT_EQ(description.substr(0, 7), "Save at");
  EXPECT_NE(description[7], ' ') << "the date follows at once";

  // Progress changes locally, then the download puts the saved one back.
  PlayerPrefs::SetInt("Gems", 5);
  // Stars on level 3 open level 4 locally, one further than the saved record reaches, so the
  // download has something to delete.
  PlayerPrefs::SetInt(StarsKey(3), 3);
  // The upload's dialog is still up. Hiding it makes the next DialogShown check speak for the
  // download alone.
  MenuReference::ShowMenu(w.menus().CloudPrefs.get(), false);
  CloudPrefsManager::DownLoadPrefs();
  w.Frames(3);
  ASSERT_TRUE(w.DialogShown());
  EXPECT_EQ(w.Dialog(), "Synchronizing game successfully");
  EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 321);
  EXPECT_FALSE(PlayerPrefs::HasKey(StarsKey(3))) << "level 3's stars were not in the saved game";

  // OK reloads the scene once, a second after the press.
  ASSERT_TRUE(MenuReference::Press(w.menus().CloudPrefs.get(), "OK"));
  // The reload is delayed by one second: at 0.9 s nothing has happened, at 1.1 s it has. The count
  // comes from the fixture's LoadScene hook, which counts only loads of "game".
  w.engine->RunSeconds(0.9f);
  EXPECT_EQ(w.reloads, 0);
  w.engine->RunSeconds(0.2f);
  EXPECT_EQ(w.reloads, 1);
  // A later dialog's OK does not reload again without another read.
  CloudPrefsManager::UpLoadPrefs();
  w.Frames(3);
  ASSERT_TRUE(MenuReference::Press(w.menus().CloudPrefs.get(), "OK"));
  w.engine->RunSeconds(1.5f);
  EXPECT_EQ(w.reloads, 1);
}

TEST(CloudSave, ADownloadOfABadRecordTellsThePlayerAndChangesNothing) {
  OnlineWorld w;
  w.Frames(3);
  PlayerPrefs::SetInt("Gems", 77);
  // A saved game never written reads as empty.
  CloudPrefsManager::DownLoadPrefs();
  w.Frames(3);
  ASSERT_TRUE(w.DialogShown());
  EXPECT_EQ(w.Dialog(), texts::OnlineText(texts::kTextReadFailed).text);
  EXPECT_EQ(PlayerPrefs::GetInt("Gems"), 77);
  ASSERT_TRUE(MenuReference::Press(w.menus().CloudPrefs.get(), "OK"));
  w.engine->RunSeconds(1.5f);
  EXPECT_EQ(w.reloads, 0) << "nothing read, nothing to reload";

  // A read that fails is not reported as a success either, nor is a failed commit.
  w.games->readStatus = SavedGameRequestStatus::InternalError;
  CloudPrefsManager::DownLoadPrefs();
  w.Frames(3);
  EXPECT_EQ(w.Dialog(), texts::OnlineText(texts::kTextReadFailed).text);
  w.games->commitStatus = SavedGameRequestStatus::TimeoutError;
  CloudPrefsManager::UpLoadPrefs();
  w.Frames(3);
  EXPECT_EQ(w.Dialog(), texts::OnlineText(texts::kTextWriteFailed).text);
  // No earlier upload in this test succeeded, so a file here could only come from the failed
  // commit.
  EXPECT_FALSE(fs::exists(w.games->folder() / "Glimmerdale.sav"));
}

TEST(CloudSave, WithoutSignInTheDialogAsksForItAndNothingIsOpened) {
  OnlineWorld w({.signIn = false});
  w.Frames(3);
  EXPECT_TRUE(w.log.Contains("登陆失败"));
  EXPECT_FALSE(w.DialogShown()) << "the silent sign-in failing shows nothing";
  auto* login = w.menus().CloudPrefs->GetComponent<Quillet::Scripts::Menus::CloudLogin>();
  ASSERT_TRUE(login && login->LoginButton);
  // The sign-in button starts hidden and appears only with the dialog that asks for a sign-in;
  // pressing it hides it again.
  ASSERT_FALSE(login->LoginButton->activeSelf());

  CloudPrefsManager::UpLoadPrefs();
  // The sign-in check comes before the saved game is opened and before the busy indicator is
  // shown, so a refusal leaves neither to clean up.
  EXPECT_EQ(w.games->openCalls, 0);
  EXPECT_FALSE(w.LoadingShown());
  ASSERT_TRUE(w.DialogShown());
  EXPECT_EQ(w.Dialog(), "You are not Sign In Google Play!");
  EXPECT_TRUE(login->LoginButton->activeSelf());

  // The dialog's sign-in button: it fails again, which the busy indicator turns into a dialog.
  ASSERT_TRUE(MenuReference::Press(w.menus().CloudPrefs.get(), "Login"));
  EXPECT_TRUE(w.LoadingShown());
  EXPECT_FALSE(login->LoginButton->activeSelf());
  w.Frames(3);
  EXPECT_FALSE(w.LoadingShown());
  EXPECT_EQ(w.Dialog(), "Failed to sign in Google Play!");

  // Now the account lets us in.
  w.games->signInSucceeds = true;
  // The same dialog can recover without a restart: a sign-in that succeeds later also updates what
  // IsLogin reports.
  login->ReLoginGoogle();
  w.Frames(3);
  EXPECT_EQ(w.Dialog(), "Login successful, You can operate the archive");
  EXPECT_TRUE(w.cloud().IsLogin());
}

TEST(CloudSave, WithoutANetworkNothingIsOpened) {
  OnlineWorld w({.network = "none"});
  w.Frames(3);
  EXPECT_EQ(w.games->authenticateCalls, 0) << "no sign-in without a network";
  CloudPrefsManager::UpLoadPrefs();
  EXPECT_EQ(w.Dialog(), "Unable to connect to Google server! Please check the network");
  CloudPrefsManager::DownLoadPrefs();
  // This text has a space before the exclamation mark and the upload's has none, so the comparison
  // also proves that the download replaced the earlier message. Both appear at once, without a
  // frame being run.
  EXPECT_EQ(w.Dialog(), "Unable to connect to Google server ! Please check the network");
  EXPECT_TRUE(w.DialogShown());
  EXPECT_FALSE(w.LoadingShown());
  EXPECT_EQ(w.games->openCalls, 0);
}

TEST(CloudSave, TheBusyIndicatorGivesUpAfterTwelveSeconds) {
  OnlineWorld w;
  w.Frames(3);
  // The open request gets no answer at all, so only the indicator's own time limit can end the
  // wait.
  w.games->openNeverAnswers = true;
  CloudPrefsManager::DownLoadPrefs();
  ASSERT_TRUE(w.LoadingShown());
  w.engine->RunSeconds(11.8f);
  EXPECT_TRUE(w.LoadingShown());
  EXPECT_FALSE(w.DialogShown());
  // The two runs add up to 12.1 s, just past the limit, after 11.8 s was still within it.
  w.engine->RunSeconds(0.3f);
  EXPECT_FALSE(w.LoadingShown());
  ASSERT_TRUE(w.DialogShown());
  EXPECT_EQ(w.Dialog(), "Unable to connect to Google server!");

  // Hidden before its time: no message; shown again: a fresh 12 s.
  MenuReference::ShowMenu(w.menus().CloudPrefs.get(), false);
  MenuReference::ShowMenu(w.menus().Loading.get(), true);
  w.engine->RunSeconds(6.f);
  MenuReference::ShowMenu(w.menus().Loading.get(), false);
  MenuReference::ShowMenu(w.menus().Loading.get(), true);
  // Had the first 6 s counted, 16 s would have passed here and the message would be up. With a
  // restarted timer it is 10 s, and the next 2.2 s take it past 12.
  w.engine->RunSeconds(10.f);
  EXPECT_FALSE(w.DialogShown());
  w.engine->RunSeconds(2.2f);
  EXPECT_TRUE(w.DialogShown());
}

TEST(CloudSave, DialogTextsFollowTheLanguage) {
  OnlineWorld w;
  // The language is loaded after the world is built, because the fixture's constructor empties the
  // dictionary.
  Quillet::Scripts::Localization::LocalizationManager::LoadLanguage(Quillet::Scripts::Localization::SystemLanguage::German);
  w.Frames(3);
  CloudPrefsManager::UpLoadPrefs();
  w.Frames(3);
  EXPECT_EQ(w.Dialog(), "Erfolgreich gespeichert");
  // The dictionary is static and the fixture empties it only on construction, so German texts
  // would otherwise outlive this test.
  Quillet::Scripts::Localization::LocalizationManager::_dic.clear();
}

}  // namespace
}  // namespace online_test
