// Scenarios, input scripts and options a careless or hostile hand writes: the program
// refuses each with one line naming the file, the field and the reason, exits 2, and
// never aborts, hangs or allocates without bound.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the built game as a separate process on bad input and judges it only by its exit status and
// its error stream. Each test walks a table of cases, and Program turns a case's arguments into a
// shell command and returns an Outcome. Scenarios and scripts are written into a TempDir, under
// one name that each case overwrites. Names in the temporary folder carry the process id, so test
// processes running side by side do not share files.
struct Outcome {
  int status = -1;   // the exit status; -1 when ended by a signal
  std::string err;   // the error stream
};

// Runs the program with a time limit: a hang fails the test instead of stalling it.
// Under the sanitizer build, leaks left by libraries the SDL backends unload do not fail
// a window run (memory errors still do).
Outcome Program(const std::string& args) {
  const fs::path err = fs::temp_directory_path() / ("gd-tool-err-" + std::to_string(::getpid()));
  // The SDL settings let window runs work without a display or sound device. Paths stand in single
  // quotes so that spaces survive the shell. When the 60 seconds run out, timeout exits with 124,
  // which matches no status expected here.
  const std::string cmd = "LSAN_OPTIONS=exitcode=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software timeout 60 '" +
                          std::string(GD_GAME_BINARY) + "' --content '" + GD_CONTENT_DIR + "' " + args + " >/dev/null 2>'" +
                          err.string() + "'";
  Outcome r;
  const int raw = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code itself: on Linux an exit with 2 arrives
  // as 512, and WEXITSTATUS turns it back into 2.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(err);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(err);
  return r;
}

// A folder for the input files of one test, removed with its contents at the end. All objects in a
// process get the same path, so only one may live at a time; each test here holds a single one.
class TempDir {
 public:
  TempDir() : dir_(fs::temp_directory_path() / ("gd-tool-" + std::to_string(::getpid()))) { fs::create_directories(dir_); }
  ~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path Write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the text is complete before the
    // path is handed to the program. Opening it also empties the file, so nothing of the previous
    // case remains.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

// Counts line ends, so "a\nb" gives 1: a last line without its newline is not counted.
size_t Lines(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')); }

struct BadFile {
  const char* text;
  const char* says;  // a part of the one line
  size_t lines = 1;  // an inline level record says each of its problems on its own line
};

TEST(HostileToolInput, BadScenariosAreRefusedWithOneLine) {
  // Some numbers fail for different reasons. 1e400 does not fit a double, whose largest value is
  // about 1.8e308. 2e9 would still fit a 32-bit int, so only the range check on the field can
  // refuse it. In the last case the message must give the path through the nested record,
  // "level.limit".
  const BadFile cases[] = {
      {R"({"levelNum": 1, "seed": "x"})", "seed: expected a whole number of 0 or more, got \"x\""},
      {R"({"levelNum": 1, "moves": [5]})", "moves[0]: expected {\"col\": C"},
      {R"({"level": 5})", "level: expected a level record (an object), got 5"},
      {R"({"levelNum": 1, "giveUp": "yes"})", "giveUp: expected true or false, got \"yes\""},
      {R"({"levelNum": 1e400})", "a number out of range"},
      {R"({"levelNum": 1000000})", "levelNum: expected an integer in 1..99999"},
      {R"({"levelNum": 1, "limit": 2e9})", "limit: expected an integer in 1..9999"},
      {R"({"levelNum": 1, "botMoves": -1, "moves": "bot"})", "botMoves: expected an integer in 0..10000"},
      {R"({"levelNum": 1, "moves": [{"col": "a", "row": 0, "dir": "down"}]})", "moves[0].col: expected an integer"},
      {R"({"levelNum": 1, "moves": [{"col": 1, "row": 0, "dir": "sideways"}]})", "moves[0].dir: must be left, right, up or down"},
      {R"({"levelNum": 1, "pace": 3})", "pace: expected a string, got 3"},
      {R"({"levelNum": 1, "board": 7})", "board: expected"},
      {R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]])", "nested deeper than"},
      {R"({"levelNum": 1, "level": {"levelNum": 1, "limit": "x"}})", "scenario.json: level.limit: expected an integer", 4},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const fs::path f = dir.Write("scenario.json", c.text);
    const Outcome r = Program("replay '" + f.string() + "'");
    EXPECT_EQ(r.status, 2) << c.text << "\n" << r.err;
    // Only a part of the message is compared, so the wording around it may change without breaking
    // the test.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.text << "\n" << r.err;
    EXPECT_NE(r.err.find("scenario.json"), std::string::npos) << c.text << ": the file is named\n" << r.err;
    EXPECT_EQ(Lines(r.err), c.lines) << c.text << "\n" << r.err;
  }
}

TEST(HostileToolInput, BadInputScriptsAreRefusedBeforeTheWindowOpens) {
  // Steps are counted from 0, so the only step of a script is "step 0" in the message. The cell at
  // 1e300 is a valid double but far outside any int, so it has to be refused before it is
  // converted.
  const BadFile cases[] = {
      {R"([{"frame": 1, "do": "drag", "at": [1, 1], "to": [2, 2], "frames": "x"}])", "step 0.frames: expected an integer"},
      {R"([{"frame": 1, "do": "drag", "at": [1, 1], "to": [2, 2], "frames": 2e9}])", "step 0.frames: expected an integer in 1..600"},
      {R"([{"frame": 1, "do": "tap", "at": {"world": ["a", 1]}}])", "step 0: \"at\" must be"},
      {R"([{"frame": "x", "do": "tap", "at": [1, 1]}])", "step 0.frame: expected an integer"},
      {R"([{"frame": 1, "do": 5, "at": [1, 1]}])", "step 0.do: expected a string"},
      {R"([{"frame": 1, "do": "tap", "at": {"cell": [1e300, 0]}}])", "step 0: \"at\" must be"},
      {R"({"events": 5})", "expected an array of steps"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const fs::path f = dir.Write("script.json", c.text);
    const Outcome r = Program("--frames 2 --input-script '" + f.string() + "'");
    EXPECT_EQ(r.status, 2) << c.text << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.text << "\n" << r.err;
    // No case in this table sets its own line count, so one line is expected of them all.
    EXPECT_EQ(Lines(r.err), 1u) << c.text << "\n" << r.err;
  }
}

TEST(HostileToolInput, BadOptionsStopWithOneLine) {
  TempDir dir;
  // A plain file used where a folder is needed, both as the data folder itself and as the parent
  // of a path below it.
  const fs::path file = dir.Write("not-a-folder", "x");
  // A sound scenario, so that a refused replay can only be due to the --data option.
  const fs::path scenario = dir.Write("s.json", R"({"levelNum": 1, "moves": []})");
  struct Case {
    std::string args;
    // Differs by case: bad options exit with 2, while a screenshot that cannot be written ends the
    // run with 1.
    int status;
    const char* says;
  } cases[] = {
      {"--frames -5", 2, "--frames must be 1 or more"},
      {"--frames 2 --data '" + file.string() + "'", 2, "is a file, not a folder"},
      {"--data '" + file.string() + "' replay '" + scenario.string() + "'", 2, "is a file, not a folder"},
      {"--data '" + (file / "below").string() + "' replay '" + scenario.string() + "'", 2, "lies inside a file"},
      {"--frames 2 --screenshot '" + (file / "shot.png").string() + "'", 1, "cannot write the screenshot"},
  };
  for (const auto& c : cases) {
    const Outcome r = Program(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
  }
}

}  // namespace
