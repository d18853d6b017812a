// The window plays the same game as the headless runs: the possible-move search hints an
// idle player and mixes a field with no move, every swap, match and button sounds through
// the audio backend with the music under it, and the same seed and moves give the same
// boards in the window as in `replay`.
#include "AppTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_test::Shot;
using nlohmann::json;

struct GameRun {
  fs::path dir = fs::temp_directory_path() / ("gd-world-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path content = GD_CONTENT_DIR;
  GameRun() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~GameRun() { fs::remove_all(dir); }
  // A copy of the shipped content with level 1 replaced.
  void Level1(const std::string& record) {
    content = dir / "content";
    fs::copy(GD_CONTENT_DIR, content, fs::copy_options::recursive);
    std::ofstream(content / "Levels" / "Level_1.json") << record;
  }
  fs::path File(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
    return dir / name;
  }
  // The window on level 1's start (no map), seed 3; frame 20 taps Play.
  int Window(const std::string& script, int frames, const std::string& args) const {
    const fs::path s = File("script.json", script);
    const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ") +
                            "SDL_FRAMEBUFFER_ACCELERATION=0 '" + GD_GAME_BINARY + "' --content '" + content.string() +
                            "' --data '" + (dir / "data").string() + "' --seed 3 --no-map --level 1 --frames " +
                            std::to_string(frames) + " --input-script '" + s.string() + "' " + args + " 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string Shots(const std::vector<int>& frames) const {
    std::string args;
    for (int f : frames) args += " --screenshot-at " + std::to_string(f) + ":" + Png(f).string();
    return args;
  }
  fs::path Png(int frame) const { return dir / ("frame" + std::to_string(frame) + ".png"); }
};

std::vector<json> JsonLines(const fs::path& file) {
  std::vector<json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(json::parse(line));
  return out;
}

constexpr const char* kTapPlay = R"({"frame": 20, "do": "tap", "at": {"object": "MenuPlay/Play"}})";

// The field and the panels around it.
constexpr int kTop = 150, kBottom = 820;

// Shipped level 1 without its tutorial (whose hand never stands still).
std::string LevelOneWithoutTutorial() {
  std::ifstream in(fs::path(GD_CONTENT_DIR) / "Levels" / "Level_1.json");
  json level = json::parse(in);
  level.erase("tutorial");
  return level.dump();
}

TEST(WindowWorld, AnIdlePlayerIsShownAHintAgainAndAgain) {
  GameRun run;
  run.Level1(LevelOneWithoutTutorial());
  std::vector<int> frames = {100, 110};
  for (int f = 120; f <= 480; f += 10) frames.push_back(f);
  ASSERT_EQ(run.Window(std::string("[") + kTapPlay + "]", 490, run.Shots(frames)), 0);
  const Shot still(run.Png(100));
  ASSERT_TRUE(still.ok());
  // Play stands idle: nothing moves by itself ...
  EXPECT_EQ(still.Differing(Shot(run.Png(110)), 0, kTop, 540, kBottom), 0);
  // ... until the hint pulses the items of a move, and then again about every two seconds.
  int pulses = 0;
  bool inPulse = false;
  for (size_t i = 2; i < frames.size(); ++i) {
    const bool moved = still.Differing(Shot(run.Png(frames[i])), 0, kTop, 540, kBottom) > 50;
    if (moved && !inPulse) ++pulses;
    inPulse = moved;
  }
  EXPECT_GE(pulses, 2) << "hints in six seconds without input";
}

// Three by three cells whose rows are 0 1 2 / 1 2 0 / 2 0 1: no swap lines up three.
constexpr const char* kNoMoveLevel = R"({
  "levelNum": 1,
  "target": {"name": "CollectItems"},
  "limitType": "MOVES", "limit": 9, "colorLimit": 3,
  "star1": 20, "star2": 100, "star3": 300,
  "subTargetsContainers": [
    {"targetTemplate": "Items/Item", "count": 6, "extraObject": "item_0"},
    {"targetTemplate": "Items/Item", "count": 0, "extraObject": "item_1"},
    {"targetTemplate": "Items/Item", "count": 0, "extraObject": "item_2"}
  ],
  "fields": [{
    "subLevel": 1,
    "cellDefaults": {"block": "EmptySquare", "direction": "down"},
    "legend": {
      "a": {"enterSquare": true, "item": {"Color": 0, "ItemType": "NONE", "Texture": "item_0"}},
      "b": {"enterSquare": true, "item": {"Color": 1, "ItemType": "NONE", "Texture": "item_1"}},
      "c": {"enterSquare": true, "item": {"Color": 2, "ItemType": "NONE", "Texture": "item_2"}},
      "0": {"item": {"Color": 0, "ItemType": "NONE", "Texture": "item_0"}},
      "1": {"item": {"Color": 1, "ItemType": "NONE", "Texture": "item_1"}},
      "2": {"item": {"Color": 2, "ItemType": "NONE", "Texture": "item_2"}}
    },
    "grid": ["abc", "120", "201"]
  }]
})";

TEST(WindowWorld, AFieldWithNoMoveIsMixedOnScreen) {
  GameRun run;
  run.Level1(kNoMoveLevel);
  const fs::path boards = run.dir / "boards.jsonl", audio = run.dir / "audio.log";
  ASSERT_EQ(run.Window(std::string("[") + kTapPlay + "]", 480,
                       run.Shots({110, 470}) + " --board-log '" + boards.string() + "' --audio-log '" + audio.string() + "'"),
            0);
  // Play began on the authored board, then again on a mixed one (mixed again while a
  // mix of so few cells still leaves no move).
  const auto lines = JsonLines(boards);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0]["board"], json({"0o 1o 2o", "1o 2o 0o", "2o 0o 1o"}));
  EXPECT_EQ(lines.back()["event"], "ready");
  EXPECT_NE(lines.back()["board"], lines[0]["board"]);
  std::ifstream in(audio);
  const std::string heard((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(heard.find("play noMatch "), std::string::npos);
  const Shot before(run.Png(110)), after(run.Png(470));
  ASSERT_TRUE(before.ok() && after.ok());
  EXPECT_GT(before.Differing(after, 0, kTop, 540, kBottom), 1000) << "the mixed items on screen";
}

TEST(WindowWorld, TheWindowPlaysTheBoardsOfTheReplayAndSoundsThroughItsBackend) {
  GameRun run;
  // Three swaps on shipped level 1 that the bot plays on seed 3 (the first is the
  // tutorial's), first as a scenario ...
  const json moves = {{{"col", 5}, {"row", 6}, {"dir", "left"}},
                      {{"col", 3}, {"row", 2}, {"dir", "right"}},
                      {{"col", 2}, {"row", 3}, {"dir", "right"}}};
  const fs::path scenario = run.File("moves.json", json{{"levelNum", 1}, {"seed", 3}, {"moves", moves}}.dump());
  const fs::path replayed = run.dir / "replay.jsonl";
  ASSERT_EQ(std::system(("'" + std::string(GD_GAME_BINARY) + "' --content '" + run.content.string() + "' replay '" +
                         scenario.string() + "' > '" + replayed.string() + "' 2>/dev/null")
                            .c_str()),
            0);
  // ... then dragged in the window, one every 500 frames (the turn has ended by then).
  std::string script = std::string("[") + kTapPlay;
  int frame = 300;
  for (const auto& m : moves) {
    const int c = m["col"], r = m["row"];
    const int dc = m["dir"] == "right" ? 1 : m["dir"] == "left" ? -1 : 0, dr = m["dir"] == "down" ? 1 : 0;
    script += ", {\"frame\": " + std::to_string(frame) + ", \"do\": \"drag\", \"at\": {\"cell\": [" + std::to_string(c) +
              ", " + std::to_string(r) + "]}, \"to\": {\"cell\": [" + std::to_string(c + dc) + ", " +
              std::to_string(r + dr) + "]}}";
    frame += 500;
  }
  // A tap on the pause button and on Resume: two presses of a button.
  script += ", {\"frame\": 1700, \"do\": \"tap\", \"at\": {\"object\": \"PauseButton\"}}";
  script += ", {\"frame\": 1760, \"do\": \"tap\", \"at\": {\"object\": \"MenuPause/Resume\"}}]";
  const fs::path boards = run.dir / "boards.jsonl", audio = run.dir / "audio.log";
  ASSERT_EQ(run.Window(script, 1800, "--board-log '" + boards.string() + "' --audio-log '" + audio.string() + "'"), 0);

  const auto replay = JsonLines(replayed), window = JsonLines(boards);
  ASSERT_EQ(replay.size(), 5u);  // ready, three moves, end
  ASSERT_EQ(window.size(), 4u);  // ready, three turn ends
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("board " + std::to_string(i));
    EXPECT_EQ(window[i]["event"], i == 0 ? "ready" : "turn");
    EXPECT_EQ(window[i]["moveID"], replay[i]["moveID"]);
    EXPECT_EQ(window[i]["board"], replay[i]["board"]);
  }

  std::map<std::string, int> plays;
  std::vector<std::string> music;
  std::ifstream in(audio);
  for (std::string what, clip, rest; in >> what >> clip;) {
    if (what == "music") {
      music.push_back(clip);
    } else {
      std::getline(in, rest);
      ++plays[clip];
    }
  }
  EXPECT_EQ(music, (std::vector<std::string>{"music", "musicGame"})) << "the map's tune, then the play tune, once each";
  EXPECT_EQ(plays["swish"], 3) << "one per swap";
  EXPECT_GE(plays["destroy1"] + plays["destroy2"] + plays["destroy3"], 3) << "at least one per match";
  EXPECT_GT(plays["drop"], 0) << "items landing";
  EXPECT_EQ(plays["click"], 3) << "Play, pause, resume";
}

}  // namespace
