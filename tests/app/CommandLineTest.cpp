// The program's command line: options on either side of a command, the version from the
// build's one definition, and usage errors that exit 2 with one line on standard error.
#include "app/Version.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Result {
  int status = -1;
  std::string out;
};

// Runs the program with `args`; `out` is its standard output, or with errToOut its
// standard error only.
Result Game(const std::string& args, bool errToOut = false) {
  const std::string cmd = std::string("'") + GD_GAME_BINARY + "' " + args + (errToOut ? " 2>&1 >/dev/null" : " 2>/dev/null");
  Result r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int rc = ::pclose(p);
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return r;
}

size_t Lines(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST(CommandLine, OptionsStandBeforeOrAfterTheCommand) {
  const std::string content = std::string("--content '") + GD_CONTENT_DIR + "'";
  const std::string scenario = std::string("'") + GD_SCENARIO_DIR + "/level1-lose.json'";
  // (The plays of the check are LevelsCheckTest's.)
  for (const std::string& args : {content + " levels check --runs 0", "levels check --runs 0 " + content,
                                  "levels " + content + " check --runs 0"}) {
    SCOPED_TRACE(args);
    const Result r = Game(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("content ok"), std::string::npos) << r.out;
  }
  const Result before = Game(content + " --seed 4 replay " + scenario);
  const Result after = Game("replay " + scenario + " --seed 4 " + content);
  EXPECT_EQ(before.status, 0);
  EXPECT_EQ(after.status, 0);
  EXPECT_GT(Lines(after.out), 2u);
  EXPECT_EQ(before.out, after.out) << "the same options, the same game, and no log line on standard output";
}

TEST(CommandLine, VersionAndHelp) {
  const Result v = Game("--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, std::string("glimmerdale ") + GD_VERSION + "\n");
  const Result h = Game("--help");
  EXPECT_EQ(h.status, 0);
  for (const char* word : {"--content", "--data", "replay", "levels", "atlas"}) EXPECT_NE(h.out.find(word), std::string::npos) << word;
}

TEST(CommandLine, UsageErrorsExitTwoWithOneLine) {
  for (const char* args : {"--bogus", "--content /no/such/folder levels check", "levels", "levels check extra",
                           "replay", "replay /no/such/scenario.json", "--seed many", "atlas"}) {
    SCOPED_TRACE(args);
    const Result r = Game(args, true);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.out), 1u) << r.out;
    EXPECT_EQ(r.out.rfind("glimmerdale: ", 0), 0u) << r.out;
  }
}

}  // namespace
