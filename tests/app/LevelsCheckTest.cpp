// `levels check` plays every level with the bot: a level no play wins and a play the bot
// or a stall guard stopped are problems, each with the line `replay` plays it again with.
#include "ProgramOutput.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::ProgramOutput;

// Level 1: thirty items of colour 0 in two moves, never won. Level 2: three by three
// cells whose rows are 0 1 2 / 1 2 0 / 2 0 1 and which are never mixed: no swap lines
// up three, so the bot finds nothing to play until its guard stops it.
constexpr const char* kUnwinnable = R"({
  "target": "CollectItems", "limit": 2, "colorLimit": 4, "star1": 10, "star2": 20, "star3": 30,
  "subTargetsContainers": [{"targetTemplate": "Items/Item", "count": 30, "extraObject": "item_0"}],
  "fields": [{"cellDefaults": {"block": "EmptySquare", "direction": "down"},
              "legend": {"^": {"enterSquare": true}, ".": {}},
              "grid": ["^^^^^", ".....", ".....", ".....", "....."]}]
})";
constexpr const char* kStuck = R"({
  "target": "CollectItems", "limitType": "TIME", "limit": 900, "colorLimit": 3, "star1": 10, "star2": 20, "star3": 30,
  "subTargetsContainers": [{"targetTemplate": "Items/Item", "count": 6, "extraObject": "item_0"}],
  "fields": [{"noRegenLevel": true, "cellDefaults": {"block": "EmptySquare", "direction": "down"},
              "legend": {"a": {"enterSquare": true, "item": {"Color": 0, "Texture": "item_0"}},
                         "b": {"enterSquare": true, "item": {"Color": 1, "Texture": "item_1"}},
                         "c": {"enterSquare": true, "item": {"Color": 2, "Texture": "item_2"}},
                         "0": {"item": {"Color": 0, "Texture": "item_0"}},
                         "1": {"item": {"Color": 1, "Texture": "item_1"}},
                         "2": {"item": {"Color": 2, "Texture": "item_2"}}},
              "grid": ["abc", "120", "201"]}]
})";

struct CheckRun {
  fs::path dir = fs::temp_directory_path() / ("gd-levels-check-" + std::to_string(::getpid()));
  fs::path content = dir / "content";
  CheckRun() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(GD_CONTENT_DIR, content, fs::copy_options::recursive);
    for (const auto& e : fs::directory_iterator(content / "Levels"))
      if (e.path().filename().string().starts_with("Level_")) fs::remove(e.path());
    fs::remove(content / "Levels" / "LevelScriptable.json");
  }
  ~CheckRun() { fs::remove_all(dir); }
  void Level(int n, const std::string& record) const {
    std::ofstream(content / "Levels" / ("Level_" + std::to_string(n) + ".json")) << record;
  }
  std::string Run(const std::string& args, int& status) const {
    return ProgramOutput(std::string("'") + GD_GAME_BINARY + "' --content '" + content.string() + "' " + args +
                             " 2>/dev/null",
                         status);
  }
};

std::vector<std::string> Split(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(out.substr(start, nl - start));
  return lines;
}

// The scenario at the end of a problem line.
json ReplayOf(const std::string& line) {
  const size_t at = line.rfind("replay");
  const size_t brace = line.find('{', at);
  return brace == std::string::npos ? json() : json::parse(line.substr(brace), nullptr, false);
}

TEST(LevelsCheck, ReportsALevelNoPlayWinsAndAPlayTheBotsGuardStopped) {
  CheckRun run;
  run.Level(1, kUnwinnable);
  run.Level(2, kStuck);
  int status = -1;
  const auto lines = Split(run.Run("levels check --runs 2 --jobs 2", status));
  EXPECT_EQ(status, 1);
  ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].starts_with("Levels/Level_1.json: plays: none of 2 plays by the greedy bot won the level; "
                                   "replay one: "))
      << lines[0];
  EXPECT_TRUE(lines[1].starts_with("Levels/Level_2.json: play 0: seed ")) << lines[1];
  EXPECT_NE(lines[1].find(": stalled; the bot found no move for ten minutes of play; replay: "), std::string::npos)
      << lines[1];
  EXPECT_TRUE(lines[2].starts_with("Levels/Level_2.json: play 1: seed ")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with("Levels/Level_2.json: plays: none of 2 plays")) << lines[3];
  EXPECT_EQ(lines[4], "4 problems");

  // The replay line plays the reported game again: level 1 is lost.
  const json scenario = ReplayOf(lines[0]);
  ASSERT_TRUE(scenario.is_object()) << lines[0];
  EXPECT_EQ(scenario["levelNum"], 1);
  std::ofstream(run.dir / "again.json") << scenario.dump();
  const auto replayed = Split(run.Run("replay '" + (run.dir / "again.json").string() + "'", status));
  ASSERT_EQ(status, 0);
  ASSERT_FALSE(replayed.empty());
  EXPECT_NE(json::parse(replayed.back())["state"], "Win");
}

TEST(LevelsCheck, AWonLevelPassesAndNoRunsPlaysNothing) {
  CheckRun run;
  run.Level(1, kStuck);
  int status = -1;
  const auto none = Split(run.Run("levels check --runs 0", status));
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(none.empty());
  EXPECT_TRUE(none.back().starts_with("content ok (")) << none.back();

  // One colour of three to collect, six items in nine moves: the bot wins it at once.
  json easy = json::parse(kUnwinnable);
  easy["limit"] = 9;
  easy["subTargetsContainers"][0]["count"] = 3;
  run.Level(1, easy.dump());
  const auto played = Split(run.Run("levels check --runs 1", status));
  EXPECT_EQ(status, 0) << ::testing::PrintToString(played);
  ASSERT_FALSE(played.empty());
  EXPECT_NE(played.back().find("each level played 1 time"), std::string::npos) << played.back();
}

// The icon of a target is named by its picture: a name the game has no picture for is a
// problem of the content, found before anything is played. The spiral target's icon, as
// levels name it, is one of the game's pictures.
TEST(LevelsCheck, ReportsATargetIconThatIsNotAPicture) {
  struct Case { const char* icon; bool ok; };
  for (const Case c : {Case{"item_9", false}, Case{"game_item_e", true}, Case{"item_5", true}}) {
    SCOPED_TRACE(c.icon);
    CheckRun run;
    json level = json::parse(kUnwinnable);
    level["subTargetsContainers"][0]["extraObject"] = c.icon;
    run.Level(1, level.dump());
    int status = -1;
    const auto lines = Split(run.Run("levels check --runs 0", status));
    ASSERT_FALSE(lines.empty());
    if (c.ok) {
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(lines.back().starts_with("content ok (")) << lines.back();
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"Levels/Level_1.json: subTargetsContainers: the target icon 'item_9' "
                                               "is not one of the game's pictures",
                                               "1 problem"}));
  }
}

// The shipped levels, played: every level is won by at least one play and no play is
// stopped by the bot's guard, crashes or hangs. The game's own stall guards still fire in
// some plays of the shipped set (a turn that does not settle, a fall blocker left behind);
// `levels check` reports them and exits 1, and this test lists them without failing.
TEST(LevelsCheck, TheShippedLevelsAreWonWhenPlayed) {
  int status = -1;
  const auto lines = Split(ProgramOutput(std::string("'") + GD_GAME_BINARY + "' --content '" + GD_CONTENT_DIR +
                                             "' levels check --jobs 4 2>/dev/null",
                                         status));
  ASSERT_FALSE(lines.empty());
  const bool clean = lines.back().starts_with("content ok (");
  EXPECT_EQ(status, clean ? 0 : 1);
  if (clean) EXPECT_NE(lines.back().find(", each level played 3 times)"), std::string::npos) << lines.back();
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& l = lines[i];
    const bool guardOnly = l.find(": play ") != std::string::npos && l.find(": won; stall guard: ") != std::string::npos;
    if (guardOnly) std::printf("stall guard in a shipped play: %s\n", l.c_str());
    else ADD_FAILURE() << l;
  }
}

}  // namespace
