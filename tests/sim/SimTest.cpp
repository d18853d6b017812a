// The simulator as a designer runs it: the real program, small levels written inline, and
// reports read back as JSON. The same seed gives the same report whatever the number of
// workers or parts, and a play gives the same result after other plays in its worker as
// alone in a fresh process; a crashed play costs only itself; a level won on the first
// move, one that cannot be won and one where the bot is stuck each give the report they
// must.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Output {
  int status = -1;
  std::string out;
};

Output Exec(const std::string& cmd) {
  Output o;
  FILE* p = ::popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return o;
  std::array<char, 4096> buf{};
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) o.out.append(buf.data(), n);
  const int st = ::pclose(p);
  o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return o;
}

std::string Sim(const std::string& content, const std::string& args) {
  return std::string(GD_GAME_BINARY) + " --content '" + content + "' sim " + args;
}

// A scratch folder with a copy of the content in which level 1 is `level` (if given).
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("gd-sim-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string ContentWith(const std::string& level) {
    const fs::path c = dir_ / "content";
    fs::copy(GD_CONTENT_DIR, c, fs::copy_options::recursive);
    std::ofstream(c / "Levels" / "Level_1.json") << level;
    return c.string();
  }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  static json Report(const Output& o) {
    EXPECT_EQ(o.status, 0);
    return json::parse(o.out, nullptr, false);
  }

  fs::path dir_;
};

// A 5 x 5 level whose swap (2,2)-(3,2) lines up the three red items the target asks for
// (the greedy bot's first choice: a goal colour counts ten times); every cell is preset,
// so every seed starts from this board. Its first star is within that one match's score.
constexpr const char* kWonAtOnce = R"({
  "target": {"name": "CollectItems"},
  "limitType": "MOVES", "limit": 7, "colorLimit": 4,
  "star1": 20, "star2": 100000, "star3": 200000,
  "subTargetsContainers": [
    {"targetTemplate": "Items/Item", "count": 3, "extraObject": "item_0"},
    {"targetTemplate": "Items/Item", "count": 0, "extraObject": "item_1"},
    {"targetTemplate": "Items/Item", "count": 0, "extraObject": "item_2"},
    {"targetTemplate": "Items/Item", "count": 0, "extraObject": "item_3"}
  ],
  "fields": [{
    "cellDefaults": {"block": "EmptySquare", "direction": "down"},
    "legend": {
      "a": {"enterSquare": true, "item": {"Color": 1, "ItemType": "NONE", "Texture": "item_1"}},
      "b": {"enterSquare": true, "item": {"Color": 2, "ItemType": "NONE", "Texture": "item_2"}},
      "c": {"enterSquare": true, "item": {"Color": 3, "ItemType": "NONE", "Texture": "item_3"}},
      "0": {"item": {"Color": 0, "ItemType": "NONE", "Texture": "item_0"}},
      "1": {"item": {"Color": 1, "ItemType": "NONE", "Texture": "item_1"}},
      "2": {"item": {"Color": 2, "ItemType": "NONE", "Texture": "item_2"}},
      "3": {"item": {"Color": 3, "ItemType": "NONE", "Texture": "item_3"}}
    },
    "grid": ["abcab", "23123", "00102", "31231", "12312"]
  }]
})";

// Two moves for five hundred red items.
constexpr const char* kNeverWon = R"({
  "target": {"name": "CollectItems"},
  "limitType": "MOVES", "limit": 2, "colorLimit": 4,
  "subTargetsContainers": [{"targetTemplate": "Items/Item", "count": 500, "extraObject": "item_0"}],
  "fields": [{
    "cellDefaults": {"block": "EmptySquare", "direction": "down"},
    "legend": {"^": {"enterSquare": true}, ".": {}},
    "grid": ["^^^^^", ".....", ".....", ".....", "....."]
  }]
})";

// A 3 x 3 field of three colours with no swap that makes a line, and no reshuffle, on a
// clock of a quarter of an hour: the bot never finds a move, and gives up after ten
// minutes of play with the level still going.
constexpr const char* kStuck = R"({
  "target": {"name": "CollectItems"},
  "limitType": "TIME", "limit": 900, "colorLimit": 3,
  "subTargetsContainers": [{"targetTemplate": "Items/Item", "count": 30, "extraObject": "item_0"}],
  "fields": [{
    "noRegenLevel": true,
    "cellDefaults": {"block": "EmptySquare", "direction": "down"},
    "legend": {
      "0": {"item": {"Color": 0, "ItemType": "NONE", "Texture": "item_0"}},
      "1": {"item": {"Color": 1, "ItemType": "NONE", "Texture": "item_1"}},
      "2": {"item": {"Color": 2, "ItemType": "NONE", "Texture": "item_2"}}
    },
    "grid": ["012", "120", "201"]
  }]
})";

TEST_F(SimTest, TheReportIsTheSameWhateverTheWorkersOrParts) {
  const std::string c = GD_CONTENT_DIR;
  const std::string args = "--level 4 --runs 7 --seed 5 --json";
  const Output one = Exec(Sim(c, args + " --jobs 1"));
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(Exec(Sim(c, args + " --jobs 3")).out, one.out);

  // Three parts of unequal plays (2, 2, 3), played apart and put together.
  std::string files;
  for (int i = 1; i <= 3; ++i) {
    const Output part = Exec(Sim(c, args + " --jobs 2 --shard " + std::to_string(i) + "/3"));
    ASSERT_EQ(part.status, 0);
    EXPECT_EQ(json::parse(part.out)["levels"][0]["plays"].size(), i == 3 ? 3u : 2u);
    std::ofstream(File("part" + std::to_string(i) + ".json")) << part.out;
    files = " " + File("part" + std::to_string(i) + ".json") + files;  // in any order
  }
  EXPECT_EQ(Exec(Sim(c, "merge" + files + " --json")).out, one.out);
  // The text report of the parts is that of the run too.
  EXPECT_EQ(Exec(Sim(c, "merge" + files)).out, Exec(Sim(c, "--level 4 --runs 7 --seed 5 --jobs 2")).out);

  // Another seed plays other games.
  const json other = Report(Exec(Sim(c, "--level 4 --runs 7 --seed 6 --json --jobs 2")));
  const json first = json::parse(one.out);
  EXPECT_NE(other["levels"][0]["plays"], first["levels"][0]["plays"]);
  EXPECT_NE(other["levels"][0]["plays"][0]["seed"], first["levels"][0]["plays"][0]["seed"]);
}

TEST_F(SimTest, APlayAfterOthersInItsWorkerPlaysAsAloneInAFreshProcess) {
  // Three shipped levels as the only ones: thriving blocks and marmalade (40), a plain
  // field (12), marmalade again (19). One worker plays every run of every level in a row;
  // each run is then played alone, as the one play of a fresh process (a part of one run).
  const fs::path c = dir_ / "content";
  fs::copy(GD_CONTENT_DIR, c, fs::copy_options::recursive);
  const int picked[] = {40, 12, 19};
  for (const auto& f : fs::directory_iterator(c / "Levels"))
    if (f.path().filename().string().rfind("Level_", 0) == 0) fs::remove(f.path());
  for (int i = 0; i < 3; ++i)
    fs::copy_file(fs::path(GD_CONTENT_DIR) / "Levels" / ("Level_" + std::to_string(picked[i]) + ".json"),
                  c / "Levels" / ("Level_" + std::to_string(i + 1) + ".json"));
  constexpr int kRuns = 2;
  for (const char* policy : {"greedy", "random", "lookahead --width 3"}) {
    SCOPED_TRACE(policy);
    const std::string bot = std::string(" --seed 11 --jobs 1 --json --policy ") + policy;
    const json row = Report(Exec(Sim(c.string(), "--all --runs " + std::to_string(kRuns) + bot)));
    ASSERT_EQ(row["levels"].size(), 3u);
    for (int level = 1; level <= 3; ++level)
      for (int k = 0; k < kRuns; ++k) {
        SCOPED_TRACE("level " + std::to_string(level) + " run " + std::to_string(k));
        const json alone = Report(Exec(Sim(c.string(), "--level " + std::to_string(level) + " --runs " +
                                                           std::to_string(kRuns) + " --shard " + std::to_string(k + 1) +
                                                           "/" + std::to_string(kRuns) + bot)));
        ASSERT_EQ(alone["levels"][0]["plays"].size(), 1u);
        EXPECT_EQ(alone["levels"][0]["plays"][0], row["levels"][level - 1]["plays"][k]);
      }
  }
}

TEST_F(SimTest, ACrashedPlayCostsOnlyItself) {
  // The drill crashes run 2's play; the worker that takes over plays the rest as the
  // crashed one would have, with one worker or two.
  const std::string c = GD_CONTENT_DIR;
  const json clean = Report(Exec(Sim(c, "--level 4 --runs 6 --seed 3 --jobs 1 --json")));
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    const json r = Report(Exec("GD_SIM_CRASH_RUN=2 " + Sim(c, std::string("--level 4 --runs 6 --seed 3 --json --jobs ") + jobs)));
    const json& plays = r["levels"][0]["plays"];
    ASSERT_EQ(plays.size(), 6u);
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      if (k != 2) {
        EXPECT_EQ(plays[k], clean["levels"][0]["plays"][k]);
        continue;
      }
      EXPECT_EQ(plays[k]["outcome"], "crashed");
      EXPECT_EQ(plays[k]["seed"], clean["levels"][0]["plays"][k]["seed"]);
      EXPECT_EQ(plays[k]["flags"], json({"signal 11 (Segmentation fault)"}));
    }
    EXPECT_EQ(r["levels"][0]["summary"]["outcomes"]["crashed"], 1);
  }
}

TEST_F(SimTest, AReportPlayIsTheReplayOfItsSeed) {
  // The plays are the replay bot's games: the seed a report gives replays the same game.
  const std::string c = GD_CONTENT_DIR;
  const json r = Report(Exec(Sim(c, "--level 3 --runs 2 --seed 9 --json --jobs 2")));
  for (const json& play : r["levels"][0]["plays"]) {
    std::ofstream(File("s.json")) << json{{"levelNum", 3}, {"seed", play["seed"]}, {"moves", "bot"}}.dump();
    const Output rep = Exec(std::string(GD_GAME_BINARY) + " --content '" + c + "' replay " + File("s.json"));
    ASSERT_EQ(rep.status, 0);
    const json end = json::parse(rep.out.substr(rep.out.rfind('\n', rep.out.size() - 2) + 1));
    EXPECT_EQ(end["score"], play["score"]);
    EXPECT_EQ(end["moveID"], play["moves"]);
    EXPECT_EQ(end["state"] == "Win", play["outcome"] == "won");
  }
}

TEST_F(SimTest, ALevelWonOnTheFirstMove) {
  const int runs = 6;
  const json r = Report(Exec(Sim(ContentWith(kWonAtOnce), "--level 1 --runs 6 --jobs 2 --json")));
  const json& s = r["levels"][0]["summary"];
  EXPECT_EQ(s["wins"], runs);
  EXPECT_EQ(s["winRate"], 1.0);
  // Wilson at 6 of 6: from 6 / (6 + 1.96^2).
  EXPECT_NEAR(s["winRate95"][0].get<double>(), 0.610, 0.001);
  EXPECT_EQ(s["winRate95"][1], 1.0);
  EXPECT_EQ(s["stars"], json({0, runs, 0, 0}));
  EXPECT_EQ(s["left"]["unit"], "moves");
  EXPECT_EQ(s["left"]["min"], 6);
  EXPECT_EQ(s["left"]["max"], 6);
  EXPECT_TRUE(s["bugs"].empty());
  for (const json& play : r["levels"][0]["plays"]) {
    EXPECT_EQ(play["outcome"], "won");
    EXPECT_EQ(play["moves"], 1);
    EXPECT_EQ(play["left"], 6);
    EXPECT_GE(play["score"].get<int>(), 20);
  }
}

TEST_F(SimTest, ALevelThatCannotBeWon) {
  const std::string c = ContentWith(kNeverWon);
  for (const char* policy : {"greedy", "random", "lookahead"}) {
    SCOPED_TRACE(policy);
    const json r = Report(Exec(Sim(c, std::string("--level 1 --runs 5 --jobs 2 --json --policy ") + policy)));
    const json& s = r["levels"][0]["summary"];
    EXPECT_EQ(s["wins"], 0);
    EXPECT_EQ(s["outcomes"]["lost"], 5);
    EXPECT_EQ(s["winRate95"][0], 0.0);
    EXPECT_NEAR(s["winRate95"][1].get<double>(), 0.434, 0.001);  // 3.84 / (5 + 3.84)
    EXPECT_EQ(s["stars"], json({5, 0, 0, 0}));
    EXPECT_TRUE(s["left"].is_null());
    EXPECT_TRUE(s["bugs"].empty());
    for (const json& play : r["levels"][0]["plays"]) EXPECT_EQ(play["moves"], 2);
  }
}

TEST_F(SimTest, AStuckPlayIsListedWithTheReplayThatShowsIt) {
  const std::string c = ContentWith(kStuck);
  const json r = Report(Exec(Sim(c, "--level 1 --runs 2 --jobs 2 --json")));
  const json& s = r["levels"][0]["summary"];
  EXPECT_EQ(s["outcomes"]["stalled"], 2);
  EXPECT_EQ(s["wins"], 0);
  ASSERT_EQ(s["bugs"].size(), 2u);
  const json bug = s["bugs"][1];
  EXPECT_EQ(bug["run"], 1);
  EXPECT_EQ(bug["outcome"], "stalled");
  EXPECT_EQ(bug["flags"][0], "the bot found no move for ten minutes of play");
  // The replay line plays that game: it stands in play, its clock still going.
  std::ofstream(File("bug.json")) << bug["replay"].get<std::string>();
  EXPECT_EQ(json::parse(bug["replay"].get<std::string>())["seed"], bug["seed"]);
  const Output rep = Exec(std::string(GD_GAME_BINARY) + " --content '" + c + "' replay " + File("bug.json"));
  ASSERT_EQ(rep.status, 0);
  const json end = json::parse(rep.out.substr(rep.out.rfind('\n', rep.out.size() - 2) + 1));
  EXPECT_EQ(end["state"], "Playing");
  EXPECT_GT(end["limit"], 0);
  EXPECT_LE(end["limit"], 900 - 600) << "ten minutes of play went by";
  // The text report names it too.
  const Output text = Exec(Sim(c, "--level 1 --runs 2 --jobs 2"));
  EXPECT_NE(text.out.find("level 1 play 1 (seed " + std::to_string(bug["seed"].get<uint64_t>()) + "): stalled"),
            std::string::npos)
      << text.out;
}

TEST_F(SimTest, MergeRefusesPartsThatDoNotMakeOneRun) {
  const std::string c = GD_CONTENT_DIR;
  auto part = [&](const std::string& name, const std::string& args) {
    const Output o = Exec(Sim(c, "--level 4 --runs 3 --jobs 1 --json " + args));
    std::ofstream(File(name)) << o.out;
    return File(name);
  };
  const std::string p1 = part("p1.json", "--seed 2 --shard 1/2"), p2 = part("p2.json", "--seed 2 --shard 2/2"),
                    other = part("o2.json", "--seed 3 --shard 2/2");
  std::ofstream(File("bad.json")) << "{\"report\": \"glimmerdale sim\"}";
  struct Case {
    std::string files;
    std::string why;
  };
  for (const Case& k : {Case{p1, "is missing"}, Case{p1 + " " + p1 + " " + p2, "given twice"},
                        Case{p1 + " " + other, "not asked for alike"}, Case{File("bad.json"), File("bad.json")}}) {
    SCOPED_TRACE(k.files);
    const std::string cmd = Sim(c, "merge " + k.files);
    FILE* p = ::popen((cmd + " 2>&1 >/dev/null").c_str(), "r");
    std::string err;
    std::array<char, 512> buf{};
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) err.append(buf.data(), n);
    EXPECT_EQ(WEXITSTATUS(::pclose(p)), 2);
    EXPECT_NE(err.find(k.why), std::string::npos) << err;
  }
  EXPECT_EQ(Exec(Sim(c, "merge " + p1 + " " + p2)).status, 0);
}

TEST_F(SimTest, TheDaskDriverGivesTheReportOfOneRun) {
  // Dask comes from Debian's python3-distributed (scripts/setup.sh installs it).
  if (std::system("/usr/bin/python3 -c 'import distributed' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-distributed is not installed";
  const std::string c = GD_CONTENT_DIR;
  const fs::path driver = fs::path(GD_SCENARIO_DIR).parent_path() / "scripts" / "sim_dask.py";
  const Output dask = Exec("/usr/bin/python3 '" + driver.string() + "' --game '" + GD_GAME_BINARY +
                           "' --workers 2 --parts 3 --json --content '" + c + "' --level 4 --runs 5 --seed 4");
  ASSERT_EQ(dask.status, 0);
  EXPECT_EQ(dask.out, Exec(Sim(c, "--level 4 --runs 5 --seed 4 --json --jobs 2")).out);
}

}  // namespace
