// The language files: the line format, damaged files, the content check, and the files
// the game ships.
#include "LocalisationSupport.h"

#include "level/ContentCheck.h"
#include "localisation/LanguageFile.h"
#include "localisation/TextIds.h"
#include "platform/Log.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace loc_test;
using Texts = std::map<int, std::string>;

// True when s is well-formed UTF-8 (checked independently of the parser's decoder).
bool IsUtf8(const std::string& s) {
  // Each pass checks one character and moves on by its length n. An empty string is valid.
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte or 0xFF
    // matches no pattern and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Also rejects a sequence cut off by the end of the string, which keeps s[i + k] below in
    // range.
    if (n == 0 || i + n > s.size()) return false;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. A single byte needs all seven bits, so it bypasses the mask.
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Smallest code point allowed for each length, indexed by n. A smaller value is an overlong
    // form: C0 80 decodes to 0, below 0x80, and is refused.
    const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Surrogates are not characters in UTF-8: ED A0 80 decodes to 0xD800 and fails here although
    // its bytes are shaped correctly.
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

TEST(LanguageFile, ReadsIdAndTrimmedTextAndDropsEmptyLines) {
  // Covers spaces before the colon, tabs around the text, and blank lines with and without spaces.
  // None of these counts as a problem.
  auto table = ParseLanguageFile("12 :  text with spaces  \n\n   \n0:life after\n-3:\tnegative ids are numbers too\t\n");
  EXPECT_EQ(table.texts, (Texts{{12, "text with spaces"}, {0, "life after"}, {-3, "negative ids are numbers too"}}));
  EXPECT_TRUE(table.problems.empty());
}

TEST(LanguageFile, AColonEndsTheTextAndIsReported) {
  auto table = ParseLanguageFile("7: Time: 3 left\n");
  // The second colon cuts the text to "Time", and the rest is dropped. The line still gives an
  // entry, so the problem is a warning and not a skipped line.
  EXPECT_EQ(table.texts, (Texts{{7, "Time"}}));
  ASSERT_EQ(table.problems.size(), 1u);
  EXPECT_EQ(table.problems[0].line, 1);
  EXPECT_NE(table.problems[0].reason.find("contains ':'"), std::string::npos);
}

TEST(LanguageFile, AnEmptyTextIsKeptAsAnEntry) {
  // An id with nothing after its colon is present with an empty text, which is not the same as a
  // missing id.
  auto table = ParseLanguageFile("5:\n6:   \n");
  EXPECT_EQ(table.texts, (Texts{{5, ""}, {6, ""}}));
  EXPECT_TRUE(table.problems.empty());
}

// One row per fault. Line numbers count every line, empty ones too.
TEST(LanguageFile, DamagedFilesKeepTheirGoodLines) {
  // The line and reason describe the first problem of a row. Where a row has several, the checks
  // after the loop count them.
  struct Row {
    const char* fault;
    std::string text;
    Texts texts;
    int line;             // 0: no problem reported
    const char* reason;   // part of the problem's reason
  };
  // The UTF-8 bytes of U+FFFD, the replacement character.
  const std::string fffd = "\xEF\xBF\xBD";
  // The checks after the loop use rows 1 and 3 by index, so new rows belong at the end. In the
  // invalid row each bad byte gets its own mark: FF C0 is two, the cut E2 82 two, the surrogate ED
  // A0 80 three, together the 7 in the reason. The BOM literal is split in two because the hex
  // escape would otherwise take the following digit 1 as part of itself.
  const Row rows[] = {
      {"no colon", "1: A\n\nno colon here\n2: B", {{1, "A"}, {2, "B"}}, 3, "no ':'"},
      {"non-numeric id", "1: A\nx1: B\n99999999999: C\n: D\n", {{1, "A"}}, 2, "'x1' is not a decimal id"},
      {"repeated id", "3: first\n4: other\n3: second\n", {{3, "first"}, {4, "other"}}, 3, "already given on line 1"},
      {"invalid UTF-8", "1: ok\n2: bad\xFF\xC0 text\n3: cut\xE2\x82\n4: over\xED\xA0\x80\n",
       {{1, "ok"}, {2, "bad" + fffd + fffd + " text"}, {3, "cut" + fffd + fffd}, {4, "over" + fffd + fffd + fffd}},
       2, "7 bytes replaced with U+FFFD"},
      {"CRLF", "1: A\r\n2:\r\n3: C\r\n4: x\ry\r\n", {{1, "A"}, {2, ""}, {3, "C"}, {4, "xy"}}, 0, ""},
      {"BOM", "\xEF\xBB\xBF" "1: A\n2: B", {{1, "A"}, {2, "B"}}, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    auto table = ParseLanguageFile(row.text);
    EXPECT_EQ(table.texts, row.texts);
    if (row.line == 0) {
      // The streamed message is evaluated only when the check fails, so front() is not called on
      // an empty list.
      EXPECT_TRUE(table.problems.empty()) << table.problems.front().reason;
      continue;
    }
    // ASSERT leaves the test here, since front() on an empty list would be undefined.
    ASSERT_FALSE(table.problems.empty());
    EXPECT_EQ(table.problems.front().line, row.line);
    EXPECT_NE(table.problems.front().reason.find(row.reason), std::string::npos) << table.problems.front().reason;
  }
  // The non-numeric row: the overflowing id and the empty one are reported too.
  EXPECT_EQ(ParseLanguageFile(rows[1].text).problems.size(), 3u);
  // Invalid bytes on several lines make one problem per file.
  EXPECT_EQ(ParseLanguageFile(rows[3].text).problems.size(), 1u);
}

// Whatever the bytes, parsing ends, and every text is trimmed, valid UTF-8 and ":"-free.
TEST(LanguageFile, GarbageNeverBreaksTheTable) {
  // Mixes the characters the format cares about with pieces of a BOM and of multi-byte sequences,
  // so that random strings contain cut and misplaced ones. It is an array without a closing zero,
  // so its size is exactly the number of choices.
  const char alphabet[] = {'1', '2', ':', ' ', '\n', '\r', 'a', '\t', '-', '\xEF', '\xBB', '\xBF', '\xFF', '\xE2', '\x82', '\xC3'};
  // A fixed seed repeats the same 2000 inputs on every run, so the round number in a failure is
  // enough to find its input.
  platform::Random::InitState(42);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    int n = platform::Random::Range(0, 40);
    // Uses the size as the upper bound, which relies on Range leaving that bound out.
    for (int i = 0; i < n; ++i) text += alphabet[platform::Random::Range(0, int(sizeof alphabet))];
    auto table = ParseLanguageFile(text);
    for (const auto& [id, t] : table.texts) {
      EXPECT_TRUE(IsUtf8(t)) << "round " << round;
      EXPECT_EQ(t.find(':'), std::string::npos);
      EXPECT_EQ(t.find_first_of("\r\n"), std::string::npos);
      if (!t.empty()) EXPECT_TRUE(t.front() != ' ' && t.back() != ' ' && t.back() != '\t');
    }
    // Problem lines count from 1, even for a fault on the first line.
    for (const auto& p : table.problems) EXPECT_GE(p.line, 1);
  }
}

TEST_F(LocalisationTest, LoadingADamagedFileLogsFileAndLine) {
  // The second line has no colon. The first must still load, and its text differs from the "Play"
  // passed to GetText, so the result can only have come from the file.
  WriteLanguage("German", "1: Spielen\nkaputt\n");
  platform::LogCapture log;
  LocalizationManager::LoadLanguage(SystemLanguage::German);
  EXPECT_EQ(LocalizationManager::GetText(1, "Play"), "Spielen");
  EXPECT_TRUE(log.Contains("Localization/German.txt: line 2: no ':'"));
}

TEST_F(LocalisationTest, TheContentCheckReportsFileLineAndReason) {
  // One repeated id and one line without a colon, in a file that can otherwise be read.
  WriteLanguage("German", "1: A\n1: B\nno colon\n");
  // The content is in order; the file name alone is the fault. No English file is written, which
  // gives the last of the four messages.
  WriteLanguage("Klingon", "1: A\n");
  platform::ContentErrors errs;
  errs.SetQuiet(true);
  CheckLanguageFiles(errs);
  std::vector<std::string> lines;
  for (const auto& e : errs.all()) lines.push_back(e.ToString());
  // The order is part of the check: faults by file and line first, the missing English file at the
  // end.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Localization/German.txt: line 2: id 1 is already given on line 1; the first text is kept",
                       "Localization/German.txt: line 3: no ':' between id and text in \"no colon\"; line skipped",
                       "Localization/Klingon.txt: 'Klingon' is not a language name, so the game never loads this file",
                       "Localization/English.txt: file not found; every language without a file falls back to it"}));

  // The check is one of the checker's, and a folder without language files has nothing to check.
  auto names = Quillet::Scripts::Level::ContentCheckNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "LanguageFiles"), names.end());
  // With both files gone, English is still missing, yet nothing is reported: the fallback matters
  // only when there is some language file.
  RemoveLanguage("German");
  RemoveLanguage("Klingon");
  platform::ContentErrors none;
  CheckLanguageFiles(none);
  EXPECT_TRUE(none.empty());
}

// A tutorial's text is shown in whatever language the player has: every language file
// needs it, in a level's own file and in the level list alike.
TEST_F(LocalisationTest, ATutorialTextMissingFromALanguageIsReported) {
  WriteLanguage("English", "507: Swap these\n508: Match here\n");
  // German has id 508 with an empty text, which the check treats like a missing one.
  WriteLanguage("German", "507: Tausche diese\n508:\n");
  // An ofstream does not create folders, and without this the files below would silently not be
  // written.
  fs::create_directories(root_ / "Levels");
  std::ofstream(root_ / "Levels" / "Level_2.json") << R"({"tutorial": {"text": 507}})";
  // Id 509 is in neither language, so this one level gives two reports. Level 2 above uses 507,
  // which both have, and gives none.
  std::ofstream(root_ / "Levels" / "Level_3.json") << R"({"tutorial": {"text": 509}})";
  // The first entry has no tutorial and is passed over; the second is reported by its index from 0
  // as levels[1].
  std::ofstream(root_ / "Levels" / "LevelScriptable.json")
      << R"({"levels": [{"limit": 5}, {"tutorial": {"text": 508}}]})";
  platform::ContentErrors errs;
  errs.SetQuiet(true);
  CheckLanguageFiles(errs);
  std::vector<std::string> lines;
  for (const auto& e : errs.all()) lines.push_back(e.ToString());
  // Sorting makes the comparison independent of the order in which files are visited.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Levels/LevelScriptable.json: levels[1].tutorial.text: no text for id 508 in Localization/German.txt",
                       "Levels/Level_3.json: tutorial.text: no text for id 509 in Localization/English.txt",
                       "Levels/Level_3.json: tutorial.text: no text for id 509 in Localization/German.txt"}));
}

// The files the game ships: clean, complete in both languages, and English says what the
// target catalogue says.
TEST(ShippedLanguageFiles, PassTheCheckAndCoverTheCatalogue) {
  // Reads the real content folder, not a temporary one, so an edit to the shipped files can fail
  // this test.
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  platform::ContentErrors errs;
  CheckLanguageFiles(errs);
  for (const auto& e : errs.all()) ADD_FAILURE() << e.ToString();

  // A file that cannot be read becomes an empty table, which the ASSERT below catches for English
  // and the comparison of ids for German.
  auto english = ParseLanguageFile(platform::Resources::LoadText("Localization/English").value_or(""));
  auto german = ParseLanguageFile(platform::Resources::LoadText("Localization/German").value_or(""));
  ASSERT_FALSE(english.texts.empty());
  std::vector<int> englishIds, germanIds;
  for (const auto& [id, t] : english.texts) englishIds.push_back(id);
  for (const auto& [id, t] : german.texts) germanIds.push_back(id);
  // Both lists come out of tables ordered by id, so they are equal exactly when the two files hold
  // the same ids.
  EXPECT_EQ(englishIds, germanIds) << "every text is translated";
  for (const auto& [id, t] : german.texts) EXPECT_FALSE(t.empty()) << "German " << id;

  auto catalogue = platform::Resources::LoadJson("Levels/TargetEditorScriptable");
  ASSERT_TRUE(catalogue.has_value());
  int keys = 0;
  for (const auto& target : (*catalogue)["targets"]) {
    // The keys must be spelled as in the catalogue file; at() throws on a key that is not there.
    const std::pair<const char*, const char*> pairs[] = {{"descriptionLocalizationRefrence", "Description"},
                                                          {"failedLocalizationRefrence", "FailedDescription"}};
    for (auto [key, text] : pairs) {
      int id = target.at(key).get<int>();
      ++keys;
      // The index operator adds an empty text for an unknown id, so a missing entry shows up as a
      // mismatch with the catalogue's text.
      EXPECT_EQ(english.texts[id], target.at(text).get<std::string>()) << id;
      EXPECT_TRUE(german.texts.contains(id)) << id;
    }
  }
  // Two keys for each of eleven targets. The number has to change when a target is added or
  // removed, and it keeps the loop from passing on an empty catalogue.
  EXPECT_EQ(keys, 22);
  EXPECT_TRUE(english.texts.contains(0)) << "the lives timer's text";
}

// The ids the code names (TextIds.h) against the files: each is in both languages with
// the same marks for its numbers, each is named somewhere in the code, and the files hold
// nothing else but the target catalogue's texts.
TEST(ShippedLanguageFiles, HoldEveryTextTheCodeNamesAndNoOther) {
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  const auto english = ParseLanguageFile(platform::Resources::LoadText("Localization/English").value_or("")).texts;
  const auto german = ParseLanguageFile(platform::Resources::LoadText("Localization/German").value_or("")).texts;
  // Collects the number marks such as {0}. A multiset ignores their order, which a translation may
  // change, but still notices one that is missing or doubled.
  auto marks = [](const std::string& text) {
    std::multiset<std::string> out;
    static const std::regex mark(R"(\{\d+\})");
    for (std::sregex_iterator it(text.begin(), text.end(), mark), end; it != end; ++it) out.insert(it->str());
    return out;
  };

  // Every source file of the game but the list itself, in one text.
  std::string code;
  const std::filesystem::path src = std::filesystem::path(GD_CONTENT_DIR).parent_path() / "src";
  for (const auto& f : std::filesystem::recursive_directory_iterator(src)) {
    // The list itself names every id, so including it would make the check for unused ids pass for
    // all of them.
    if (!f.is_regular_file() || f.path().filename() == "TextIds.h") continue;
    if (f.path().extension() != ".cpp" && f.path().extension() != ".h") continue;
    std::ifstream in(f.path());
    code += std::string(std::istreambuf_iterator<char>(in), {}) + "\n";
  }
  // Guards against a wrong path: with little or no source read, the search below would say nothing
  // useful.
  ASSERT_GT(code.size(), 100000u);
  std::set<std::string> named;
  // Captures the name after one of these four prefixes. It is a plain text search, so a use
  // through another alias is not found and a mention in a comment counts.
  static const std::regex use(R"(\b(?:TextId|Id|T|OnlineTextKey)::(\w+))");
  for (std::sregex_iterator it(code.begin(), code.end(), use), end; it != end; ++it) named.insert((*it)[1].str());

  // Gathers the ids that have a reason to exist: those named in code, then the catalogue's, the
  // tutorials' and the two exceptions. The last loop holds both files against it.
  std::set<int> known;
  for (const TextIdName& t : AllTextIds()) {
    const int id = static_cast<int>(t.id);
    known.insert(id);
    // ASSERT and not EXPECT, because the comparison of marks below calls at(id), which throws for
    // a missing id.
    ASSERT_TRUE(english.contains(id) && !english.at(id).empty()) << t.name << " (" << id << ") in English";
    ASSERT_TRUE(german.contains(id) && !german.at(id).empty()) << t.name << " (" << id << ") in German";
    EXPECT_EQ(marks(english.at(id)), marks(german.at(id))) << t.name << ": \"" << english.at(id) << "\" / \""
                                                           << german.at(id) << "\"";
    EXPECT_TRUE(named.contains(std::string(t.name))) << t.name << " (" << id << ") is named nowhere in the code";
  }
  auto catalogue = platform::Resources::LoadJson("Levels/TargetEditorScriptable");
  ASSERT_TRUE(catalogue.has_value());
  for (const auto& target : (*catalogue)["targets"])
    for (const char* key : {"descriptionLocalizationRefrence", "failedLocalizationRefrence"})
      known.insert(target.at(key).get<int>());
  // The levels' tutorial texts.
  for (const std::string& path : platform::Resources::List("Levels"))
    if (auto level = platform::Resources::LoadJson(path); level && level->is_object() && level->contains("tutorial"))
      known.insert((*level)["tutorial"].at("text").get<int>());
  // Kept on purpose: tutorial texts written for levels that do not have their tutorial yet.
  for (int id : {501, 502}) known.insert(id);
  // The reverse direction: an id in either file that no source accounts for is a leftover. Both
  // files are walked, so one present in German alone is found too.
  for (const auto* file : {&english, &german})
    for (const auto& [id, text] : *file)
      EXPECT_TRUE(known.contains(id)) << id << " \"" << text << "\" is in a language file but nothing shows it";
}

}  // namespace
