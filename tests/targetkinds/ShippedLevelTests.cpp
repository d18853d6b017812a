// Shipped block levels played by the replay's bot through the built program, until the
// goal count has fallen to 0 and the level is won.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the built game on a level with a fixed seed and bot moves, then checks the JSON lines it
// prints. Replay writes a request file, captures the program's output and parses it line by line;
// GoalCount sums the goals of one line. The test follows that sum from the ready line down to zero
// and expects the last line to report a win.
std::vector<nlohmann::json> Replay(int level, int seed) {
  const fs::path file = fs::temp_directory_path() /
                        ("gd-kinds-" + std::to_string(::getpid()) + "-" + std::to_string(level) + ".json");
  // The temporary stream closes at the end of this statement, so the request is fully written
  // before the program starts.
  std::ofstream(file) << nlohmann::json{{"levelNum", level}, {"seed", seed}, {"moves", "bot"}}.dump();
  const std::string cmd = std::string(GD_GAME_BINARY) + " --content " + GD_CONTENT_DIR + " replay " +
                          file.string() + " 2>/dev/null";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf{};
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
    ::pclose(p);
  }
  fs::remove(file);
  std::vector<nlohmann::json> lines;
  size_t start = 0;
  // Text after the last newline is dropped, and a line that is not valid JSON becomes a discarded
  // value instead of throwing.
  for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(nlohmann::json::parse(out.substr(start, nl - start), nullptr, false));
  return lines;
}

int GoalCount(const nlohmann::json& line) {
  int n = 0;
  for (const auto& g : line.value("goals", nlohmann::json::array())) n += g.value("count", 0);
  return n;
}

struct ShippedCase {
  int level;
  int seed;
  const char* icon;
  int startCount;
};

class ShippedLevel : public ::testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedLevel, TheBotClearsTheBlocksAndWins) {
  const ShippedCase& c = GetParam();
  const auto lines = Replay(c.level, c.seed);
  ASSERT_GE(lines.size(), 2u);
  const auto& ready = lines.front();
  ASSERT_EQ(ready.value("event", ""), "ready");
  ASSERT_EQ(ready["goals"].size(), 1u);
  EXPECT_EQ(ready["goals"][0].value("icon", ""), c.icon);
  EXPECT_EQ(GoalCount(ready), c.startCount);
  int last = GoalCount(ready);
  for (const auto& line : lines) {
    // A line without goals sums to 0, so a positive count on any later line would fail here.
    EXPECT_LE(GoalCount(line), last) << "the count of blocks never rises";
    last = GoalCount(line);
  }
  EXPECT_EQ(last, 0);
  EXPECT_EQ(lines.back().value("state", ""), "Win");
}

// The seed and the starting count belong to the level's present content; after changing a level,
// check that the bot still wins with that seed.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel,
                         ::testing::Values(ShippedCase{11, 1, "SolidBlock", 8}, ShippedCase{17, 11, "SugarSquare", 14},
                                           ShippedCase{20, 1, "WireBlock", 13}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
