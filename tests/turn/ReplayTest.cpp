// The replay command end to end: the built program plays a small scenario twice and
// prints the same JSON lines both times.
#include <gtest/gtest.h>

#include "ProgramOutput.h"
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using test_support::ProgramOutput;

namespace fs = std::filesystem;

// Cuts the text at each newline and parses each piece as one JSON value. Text after the last
// newline is dropped, so "{}\n{}" yields one value, not two, and empty text yields an empty
// vector. A blank or malformed line makes parse throw, which fails the calling test.
std::vector<nlohmann::json> Lines(const std::string& text) {
  std::vector<nlohmann::json> out;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(nlohmann::json::parse(text.substr(start, nl - start)));
  return out;
}

// Plays a scenario written inline with the shipped content; its output lines.
std::vector<nlohmann::json> PlayScenario(const std::string& name, const std::string& text, int& status) {
  // The process id keeps test processes that run side by side apart; the name keeps scenarios
  // within one process apart.
  const fs::path dir = fs::temp_directory_path() / ("gd-replay-" + name + "-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path scenario = dir / "scenario.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement. A named
  // stream still open here could leave the program reading a partial file.
  std::ofstream(scenario) << text;
  const std::string out = ProgramOutput(std::string(GD_GAME_BINARY) + " --content " + GD_CONTENT_DIR + " replay " +
                                            scenario.string() + " 2>/dev/null",
                                        status);
  // Removed before the output is parsed, because Lines may throw and the directory would then stay
  // behind.
  fs::remove_all(dir);
  return Lines(out);
}

// Runs one command line twice and compares the raw output first, then parses only the first run,
// since equal text makes the second redundant. The later checks follow the two drags of the
// scenario in order.
TEST(Replay, PlaysAScenarioTheSameWayTwice) {
  const fs::path dir = fs::temp_directory_path() / ("gd-replay-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path scenario = dir / "scenario.json";
  // The seed is fixed, so items that refill the field can be the same in both runs. Dragging (2,3)
  // down trades the 1 there for the 0 at (2,4), which turns row 3 from 0 0 1 2 3 into 0 0 0 2 3.
  std::ofstream(scenario) << R"({
    "level": {"levelNum": 4, "target": {"name": "CollectItems"}, "limitType": "MOVES", "limit": 3, "colorLimit": 5,
              "star1": 30, "star2": 60, "star3": 200,
              "subTargetsContainers": [{"targetTemplate": "Items/Item", "count": 50, "extraObject": "item_0"}],
              "fields": [{"cellDefaults": {"block": "EmptySquare", "direction": "down"},
                          "legend": {"^": {"enterSquare": true}, ".": {}},
                          "grid": ["^^^^^", ".....", ".....", ".....", "....."]}]},
    "seed": 11,
    "board": ["0o 1o 2o 3o 4o", "1o 2o 3o 4o 0o", "2o 3o 4o 0o 1o", "0o 0o 1o 2o 3o", "3o 4o 0o 1o 2o"],
    "moves": [{"col": 0, "row": 0, "dir": "right"}, {"col": 2, "row": 3, "dir": "down"}]
  })";
  const std::string cmd = std::string(GD_GAME_BINARY) + " --content " + GD_CONTENT_DIR + " replay " +
                          scenario.string() + " 2>/dev/null";
  // Starting from -1 means a status that was never set cannot pass for success.
  int s1 = -1, s2 = -1;
  const std::string first = ProgramOutput(cmd, s1);
  const std::string second = ProgramOutput(cmd, s2);
  // Comes before the assertions because a failed ASSERT returns from the test at once and would
  // skip the cleanup.
  fs::remove_all(dir);
  ASSERT_EQ(s1, 0);
  ASSERT_EQ(s2, 0);
  // Compares text, not parsed values, so a change in key order or number formatting between the
  // runs fails as well.
  EXPECT_EQ(first, second);

  const auto lines = Lines(first);
  // One ready line, one line for each of the two drags and one end line. It must be an ASSERT, as
  // the fixed indexes below rely on it.
  ASSERT_EQ(lines.size(), 4u) << first;
  EXPECT_EQ(lines[0]["event"], "ready");
  EXPECT_EQ(lines[0]["state"], "Playing");
  EXPECT_EQ(lines[0]["board"], (nlohmann::json{"0o 1o 2o 3o 4o", "1o 2o 3o 4o 0o", "2o 3o 4o 0o 1o",
                                                "0o 0o 1o 2o 3o", "3o 4o 0o 1o 2o"}));
  // The first drag makes no line: refused, nothing spent.
  EXPECT_EQ(lines[1]["event"], "move");
  EXPECT_EQ(lines[1]["accepted"], false);
  EXPECT_EQ(lines[1]["limit"], 3);
  // An unchanged board shows that the two swapped items went back to their cells.
  EXPECT_EQ(lines[1]["board"], lines[0]["board"]);
  // The second makes 0 0 0 on row 3: one move, 30 points, the field refilled.
  EXPECT_EQ(lines[2]["accepted"], true);
  EXPECT_EQ(lines[2]["limit"], 2);
  // The second drag has id 1, so the refused drag before it took no number.
  EXPECT_EQ(lines[2]["moveID"], 1);
  // A lower bound, because items that fall in afterwards may line up again and add to the score.
  EXPECT_GE(lines[2]["score"].get<int>(), 30);
  for (const auto& row : lines[2]["board"]) EXPECT_EQ(row.get<std::string>().find(".."), std::string::npos) << row;
  EXPECT_EQ(lines[3]["event"], "end");
  // Checks only that the end line carries these keys, not what they hold.
  for (const char* key : {"move", "accepted", "state", "score", "stars", "limit", "moveID", "board", "target"})
    EXPECT_TRUE(lines[3].contains(key)) << key;
}

// A level with a tutorial: the ready line waits in Tutorial and names the hand's move and
// its text; the bot plays that move first, and play goes on.
TEST(Replay, TheBotPlaysATutorialsMoveFirst) {
  int status = -1;
  // The 0 at (2,4) stands below the gap beside the two 0s of row 3, so dragging it up completes
  // the line. Two bot moves give four lines: ready, two moves and end.
  const auto lines = PlayScenario("tutorial", R"({
    "level": {"levelNum": 4, "target": {"name": "CollectItems"}, "limit": 3, "star1": 30, "star2": 60, "star3": 200,
              "tutorial": {"text": 502},
              "subTargetsContainers": [{"targetTemplate": "Items/Item", "count": 50, "extraObject": "item_0"}],
              "fields": [{"cellDefaults": {"block": "EmptySquare", "direction": "down"},
                          "legend": {"^": {"enterSquare": true}, ".": {}, "a": {"item": {"Color": 0, "Texture": "item_0"}}},
                          "grid": ["^^^^^", ".....", ".....", "aa...", "..a.."]}]},
    "seed": 11, "moves": "bot", "botMoves": 2
  })", status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["state"], "Tutorial");
  // A braced list whose elements are all pairs starting with a string becomes a JSON object, not
  // an array. Comparing whole objects also rejects extra keys.
  EXPECT_EQ(lines[0]["tutorial"], (nlohmann::json{{"col", 2}, {"row", 4}, {"dir", "up"}, {"text", 502}}));
  EXPECT_EQ(lines[1]["drag"], (nlohmann::json{{"col", 2}, {"row", 4}, {"dir", "up"}}));
  EXPECT_EQ(lines[1]["accepted"], true);
  EXPECT_EQ(lines[1]["limit"], 2);
  // Starts after the ready line and includes the end line. Two moves cannot use up a limit of 3,
  // so the state is still Playing when the bot stops.
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["state"], "Playing") << i;
    EXPECT_FALSE(lines[i].contains("tutorial")) << i;
  }
}

// A square of one colour stands ready (presets keep their colours) and no swap lines up
// anything new: the bot's search finds nothing, the hint shows swapping two of the square,
// which the game takes, and the bot plays it instead of waiting until its guard stops it.
TEST(Replay, TheBotFollowsTheHintWhenItsSearchFindsNoSwap) {
  int status = -1;
  // The legend fixes the colour of all nine cells, so the starting board does not depend on the
  // seed. The square of 0s fills columns 0 and 1 of rows 0 and 1.
  const auto lines = PlayScenario("hint", R"({
    "level": {"levelNum": 4, "target": {"name": "CollectItems"}, "limit": 5, "colorLimit": 3, "star1": 10, "star2": 20,
              "star3": 30, "subTargetsContainers": [{"targetTemplate": "Items/Item", "count": 40, "extraObject": "item_0"}],
              "fields": [{"noRegenLevel": true, "cellDefaults": {"block": "EmptySquare", "direction": "down"},
                          "legend": {"a": {"enterSquare": true, "item": {"Color": 0, "Texture": "item_0"}},
                                     "b": {"enterSquare": true, "item": {"Color": 1, "Texture": "item_1"}},
                                     "0": {"item": {"Color": 0, "Texture": "item_0"}},
                                     "1": {"item": {"Color": 1, "Texture": "item_1"}},
                                     "2": {"item": {"Color": 2, "Texture": "item_2"}}},
                          "grid": ["aab", "002", "121"]}]},
    "seed": 3, "moves": "bot", "botMoves": 1
  })", status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["board"], (nlohmann::json{"0o 0o 1o", "0o 0o 2o", "1o 2o 1o"}));
  // Both (0,0) and (1,0) hold colour 0, so this swap leaves the colours on the board as they were.
  EXPECT_EQ(lines[1]["drag"], (nlohmann::json{{"col", 0}, {"row", 0}, {"dir", "right"}}));
  EXPECT_EQ(lines[1]["accepted"], true);
  // The swap costs a move like any other: 5 becomes 4.
  EXPECT_EQ(lines[1]["limit"], 4);
}

TEST(Replay, RefusesABadScenario) {
  const fs::path dir = fs::temp_directory_path() / ("gd-replay-bad-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path scenario = dir / "scenario.json";
  // This is well-formed JSON, so the refusal has to come from what the scenario says, here a board
  // of one row with two cells.
  std::ofstream(scenario) << R"({"levelNum": 1, "board": ["0o 1o"], "moves": []})";
  int status = -1;
  const std::string out = ProgramOutput(std::string(GD_GAME_BINARY) + " --content " + GD_CONTENT_DIR + " replay " +
                                  scenario.string() + " 2>/dev/null",
                              status);
  fs::remove_all(dir);
  EXPECT_NE(status, 0);
  // Nothing may reach standard output, so the refusal has to come before a ready line is printed.
  EXPECT_TRUE(out.empty()) << out;
}

// The shipped scenarios: level 1 won by a list of drags, and lost when its moves run
// out; the goal counts only ever fall.
TEST(Replay, ShippedLevelOneIsWonByItsMoveListAndLostWhenTheMovesRunOut) {
  struct Case {
    const char* file;
    const char* endState;
  };
  for (const Case& c : {Case{"level1-win.json", "Win"}, Case{"level1-lose.json", "GameOver"}}) {
    SCOPED_TRACE(c.file);
    int status = -1;
    const std::string out = ProgramOutput(std::string(GD_GAME_BINARY) + " --content " + GD_CONTENT_DIR + " replay " +
                                           GD_SCENARIO_DIR + "/" + c.file + " 2>/dev/null",
                                       status);
    ASSERT_EQ(status, 0);
    const auto lines = Lines(out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back()["event"], "end");
    EXPECT_EQ(lines.back()["state"], c.endState);
    const auto& startGoals = lines.front()["goals"];
    // Guards the loop below, which reads goals 0 and 1 of each line.
    ASSERT_EQ(startGoals.size(), 2u);
    EXPECT_EQ(startGoals[0]["icon"], "item_0");
    EXPECT_EQ(startGoals[0]["count"], 20);
    // Compares each line with the one before it. Equal counts pass, since a move need not collect
    // a goal item.
    for (size_t i = 1; i < lines.size(); ++i)
      for (size_t g = 0; g < 2; ++g)
        EXPECT_LE(lines[i]["goals"][g]["count"].get<int>(), lines[i - 1]["goals"][g]["count"].get<int>());
    const bool won = std::string(c.endState) == "Win";
    // Checks both directions: the target is 0 after the win and must not be 0 after the loss.
    EXPECT_EQ(lines.back()["target"] == 0, won);
    // Holds for both files, so the winning list also ends with no moves left.
    EXPECT_EQ(lines.back()["limit"], 0);
  }
}

TEST(Replay, TheBotPlaysAShippedScoreLevelToItsEnd) {
  const fs::path dir = fs::temp_directory_path() / ("gd-replay-bot-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path scenario = dir / "scenario.json";
  // No botMoves here, so the bot is not given a number of moves to stop after.
  std::ofstream(scenario) << R"({"levelNum": 14, "seed": 1, "moves": "bot"})";
  int status = -1;
  const std::string out = ProgramOutput(std::string(GD_GAME_BINARY) + " --content " + GD_CONTENT_DIR + " replay " +
                                         scenario.string() + " 2>/dev/null",
                                     status);
  fs::remove_all(dir);
  ASSERT_EQ(status, 0);
  const auto lines = Lines(out);
  ASSERT_GE(lines.size(), 3u);
  const std::string end = lines.back()["state"];
  // Either verdict will do, since the point is that play reaches an end. A bot that stopped early
  // would leave the state at Playing and fail.
  EXPECT_TRUE(end == "Win" || end == "PreFailed") << end;
  // Skips the ready and end lines. Writing i + 1 on the left avoids subtracting from an unsigned
  // size.
  for (size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_TRUE(lines[i].contains("drag")) << "a bot move names its drag";
}

// A level of each gold shape, its piece under a solid block and sugar: the goal counts the
// piece from the start and the level is won only after the piece has been released.
TEST(Replay, AGoldLevelOfEachShapeIsWonOnlyOnceItsPieceIsReleased) {
  const fs::path dir = fs::temp_directory_path() / ("gd-replay-gold-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* shape : {"GoldSquare", "GoldSquare1X2", "GoldSquare2X2", "GoldSquare2X3"}) {
    SCOPED_TRACE(shape);
    const fs::path scenario = dir / (std::string(shape) + ".json");
    // The raw string is closed and reopened around the shape name to splice it in. The g cell is
    // the top left corner of an area three cells wide and two high, and the other five cells are
    // sugar.
    std::ofstream(scenario) << R"({
      "level": {"levelNum": 11, "target": {"name": "GoldSquare"}, "limitType": "MOVES", "limit": 40, "colorLimit": 5,
                "star1": 10, "star2": 20, "star3": 30,
                "subTargetsContainers": [{"targetTemplate": "Blocks/GoldSquare", "count": 1, "extraObject": "GoldSquare"}],
                "fields": [{"cellDefaults": {"block": "EmptySquare", "direction": "down"},
                            "legend": {"^": {"enterSquare": true}, ".": {},
                                       "s": {"block": "SugarSquare", "blockLayer": 2},
                                       "g": {"block": ")" << shape << R"(", "blockLayer": 1,
                                             "obstacle": "SolidBlock", "obstacleLayer": 1}},
                            "grid": ["^^^^^^", "......", ".gss..", ".sss..", "......", "......"]}]},
      "seed": 3, "moves": "bot"
    })";
    int status = -1;
    const auto lines = Lines(ProgramOutput(std::string(GD_GAME_BINARY) + " --content " + GD_CONTENT_DIR + " replay " +
                                            scenario.string() + " 2>/dev/null",
                                        status));
    ASSERT_EQ(status, 0);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front()["target"], 1) << "the piece counts from the start";
    EXPECT_EQ(lines.front()["goals"][0]["count"], 1);
    EXPECT_EQ(lines.back()["state"], "Win");
    bool released = false;
    for (const auto& l : lines) {
      // Set before the state check, so the line on which the target reaches 0 may already say Win.
      // Once set it stays set, and later lines are not checked for Playing.
      if (l["target"] == 0) released = true;
      if (!released) EXPECT_EQ(l["state"], "Playing") << "not won while the piece lies buried";
    }
  }
  fs::remove_all(dir);
}

// On a time level a plain item may carry a +5 s bonus; collecting it with the item gives
// five more seconds, so the seconds left rise between two settled turns.
TEST(Replay, ATimeLevelsLimitRisesWhenATimeBonusIsCollected) {
  const fs::path scenario = fs::temp_directory_path() / ("gd-replay-time-" + std::to_string(::getpid()) + ".json");
  // Whether a bonus turns up and is collected within 12 moves depends on the seed and on the
  // shipped level 6, so changing either can change the result.
  std::ofstream(scenario) << R"({"levelNum": 6, "seed": 1, "moves": "bot", "botMoves": 12})";
  int status = -1;
  const auto lines = Lines(ProgramOutput(std::string(GD_GAME_BINARY) + " --content " + GD_CONTENT_DIR + " replay " +
                                          scenario.string() + " 2>/dev/null",
                                      status));
  fs::remove(scenario);
  ASSERT_EQ(status, 0);
  ASSERT_GE(lines.size(), 3u);
  // Counts net rises only. If a turn uses 2 seconds and collects one bonus, the limit goes up by 3
  // and counts; a turn that uses 5 or more hides its single bonus.
  int rises = 0;
  for (size_t i = 1; i < lines.size(); ++i)
    if (lines[i]["limit"].get<int>() > lines[i - 1]["limit"].get<int>()) ++rises;
  EXPECT_GE(rises, 1) << "the seconds left only ran down";
}

}  // namespace
