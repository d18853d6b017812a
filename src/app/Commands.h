#pragma once
// The commands of the glimmerdale program.
#include "app/SimReport.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace glimmerdale::app {

struct CommonOptions {
  std::string content;   // empty: the content folder beside the program or in the source tree
  std::string data;      // empty: the user's data folder
  uint64_t seed = 0;     // 0: a seed from the clock
  bool verbose = false;
  // The window: the level to show, and for scripted runs a frame count and a screenshot
  // taken at the last frame.
  int level = 0;
  int frames = 0;
  std::string screenshot;
  // Scripted window runs: timed input events (see app/GameScene.h) and screenshots taken
  // at given frames ("FRAME:FILE", repeatable).
  std::string inputScript;
  std::vector<std::string> screenshotsAt;
  // Open on the level start of --level instead of the level map.
  bool noMap = false;
  // The window's size, "WIDTHxHEIGHT" in pixels; empty: 540x960.
  std::string windowSize;
  // The developer keys (win, lose, restart, ...) on, whatever the content's settings say.
  bool dev = false;
  // Scripted window runs: a line per clip played (through the audio backend), and the
  // board as JSON lines when play begins and after every turn end.
  std::string audioLog;
  std::string boardLog;
};

// glimmerdale sim: the bot plays levels many times headless (see app/SimCommand.cpp).
struct SimOptions {
  int level = 0;  // 0: the common --level
  bool all = false;
  int runs = 100;
  int jobs = 0;  // 0: one worker a core
  std::string policy = "greedy";
  int width = 0;  // lookahead: how many of the greedy bot's best moves it tries (0: all)
  int maxTries = 200;
  bool json = false;
  std::string shard;  // "I/N"
  std::string out;    // the report's file (default: standard output)
  std::string chart;  // the win-rate chart's file (default with --all: beside the report)
  double playTimeout = 600;  // wall-clock seconds a play may take before it is stopped
  std::vector<std::string> mergeFiles;
};

// Where the content folder is looked for when no --content is given, in order: beside
// the installed program (<prefix>/share/glimmerdale/content), then, in a development
// build run from its build folder, the source tree's.
std::vector<std::filesystem::path> ContentCandidates(const char* argv0);
// The first of them that holds content (a Levels folder).
std::optional<std::filesystem::path> DefaultContentDir(const char* argv0);
// The player data folder: --data, or the platform's per-user folder.
std::filesystem::path DataDir(const CommonOptions& o);
// Where start-up products (the atlas, the sounds) are cached; empty when there is no
// place for them (then they are made at every start).
std::filesystem::path CacheDir();
// Makes the data folder when it is missing. False, with one line in error, when it cannot
// be a folder (--data names a file, or it cannot be made).
bool PrepareDataDir(const CommonOptions& o, std::string& error);

int RunWindow(const CommonOptions& o);
// glimmerdale levels check: every content file, then each level played `runs` times by the
// greedy bot (0: no plays) in `jobs` workers (0: up to four).
struct CheckOptions {
  int runs = 3;
  int jobs = 0;
};
int RunLevelsCheck(const CommonOptions& o, const CheckOptions& co, std::ostream& out);
// Writes every page of the texture atlas, stacked, to one PNG file.
int RunAtlas(const std::string& file);
// Plays a scenario (level, seed, board, drags) headless; one JSON object per line.
int RunReplay(const CommonOptions& o, const std::string& scenarioFile, std::ostream& out);
// Plays the runs and writes the report (text, or JSON with every play).
int RunSim(const CommonOptions& o, const SimOptions& so, std::ostream& out);
// Plays h.runs runs of each level (run k seeded sim::RunSeed(h.seed, k)) with h's bot in
// `jobs` worker processes, as sim does; the results by level, in the order given (empty
// when no worker could start). `who` names the command in its lines on standard error.
std::vector<sim::LevelRuns> PlayLevels(const std::vector<int>& levels, const sim::ReportHeader& h, int jobs,
                                       double playTimeout, bool verbose, const char* who);
// Puts the JSON reports of a run's parts (--shard) together into the run's report.
int RunSimMerge(const CommonOptions& o, const SimOptions& so, std::ostream& out);

}  // namespace glimmerdale::app
