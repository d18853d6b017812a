// The golden record: every shipped level played by the bot on a few seeds, and every
// shipped scenario, must print the same replay lines as the files kept beside this test.
// A change of play that is meant (a rule mended) writes the record again with
// scripts/golden.sh and says so in its commit.
#include <gtest/gtest.h>

#include "ProgramOutput.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using test_support::ProgramOutput;

namespace fs = std::filesystem;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> Records() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(GD_GOLDEN_DIR))
    if (e.path().extension() == ".jsonl") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenReplay, PrintsTheRecordedLines) {
  const std::string name = GetParam();
  fs::path scenario;
  fs::path tmp;
  static const std::regex level(R"(level(\d+)-seed(\d+))");
  std::smatch m;
  if (std::regex_match(name, m, level)) {
    tmp = fs::temp_directory_path() / ("gd-golden-" + std::to_string(::getpid()) + "-" + name + ".json");
    std::ofstream(tmp) << "{\"levelNum\": " << m[1] << ", \"seed\": " << m[2] << ", \"moves\": \"bot\"}";
    scenario = tmp;
  } else {
    ASSERT_EQ(name.rfind("scenario-", 0), 0u) << name;
    scenario = fs::path(GD_SCENARIO_DIR) / (name.substr(9) + ".json");
  }
  int status = -1;
  const std::string out = ProgramOutput(std::string(GD_GAME_BINARY) + " --content " + GD_CONTENT_DIR + " replay " +
                                         scenario.string() + " 2>/dev/null",
                                     status);
  if (!tmp.empty()) fs::remove(tmp);
  ASSERT_EQ(status, 0);
  std::ifstream in(fs::path(GD_GOLDEN_DIR) / (name + ".jsonl"), std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  const auto got = SplitLines(out), expected = SplitLines(want.str());
  for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
    ASSERT_EQ(got[i], expected[i]) << name << ": line " << i + 1 << " differs";
  EXPECT_EQ(got.size(), expected.size()) << name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, GoldenReplay, ::testing::ValuesIn(Records()),
                         [](const auto& info) {
                           std::string s = info.param;
                           for (char& c : s)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return s;
                         });

}  // namespace
