// glimmerdale: the game window, and the headless commands.
#include "app/Commands.h"
#include "app/Version.h"
#include "game/World.h"

#include "platform/BuildCache.h"
#include "platform/DebugSettings.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <filesystem>
#include <iostream>

namespace {

// What is wrong with the command line, on one line, and the usage exit status.
constexpr int kUsageError = 2;

// Prints the reason as one line on the error stream and hands back status 2, so main can end with
// a single return statement.
int UsageError(const std::string& what) {
  std::cerr << "glimmerdale: " << what << " (see glimmerdale --help)\n";
  return kUsageError;
}

}  // namespace

// Works in a fixed order: declare the options, parse them, set the log level and developer keys,
// find the content folder, register the game's kinds, set the cache folder, then run one command.
// The command's return value becomes the exit status.
int main(int argc, char** argv) {
  // Standard output carries only what a command prints (JSON lines, check reports).
  spdlog::set_default_logger(spdlog::stderr_color_mt("glimmerdale"));

  CLI::App app{"Glimmerdale, a match-3 puzzle game"};
  app.set_version_flag("--version", "glimmerdale " GD_VERSION);
  // Options may stand before or after the subcommand: the subcommands made below inherit
  // this and hand the options they do not know to the program.
  app.fallthrough();
  // The options below are bound to the fields of this struct and filled in by the parse, so it has
  // to outlive that call. Read the fields only after it; an option that was not given leaves its
  // field at the default.
  glimmerdale::app::CommonOptions common;
  app.add_option("--content", common.content, "content folder (levels, templates, texts)")->check(CLI::ExistingDirectory);
  app.add_option("--data", common.data, "folder for player data (preferences)");
  // Replay and levels check take 0 as "not given" and use seed 1 instead, so --seed 0 and --seed 1
  // play alike there. In replay a seed in the scenario itself goes first.
  app.add_option("--seed", common.seed, "seed of the random generator");
  app.add_flag("-v,--verbose", common.verbose, "log debug lines");
  app.add_option("--level", common.level, "the level whose start the window opens on");
  app.add_option("--frames", common.frames, "run the window for this many frames at 1/60 s each, then quit");
  app.add_option("--screenshot", common.screenshot, "with --frames: save the last frame as a PNG file");
  app.add_option("--input-script", common.inputScript, "replay timed pointer and key events from a JSON file")
      ->check(CLI::ExistingFile);
  app.add_option("--screenshot-at", common.screenshotsAt, "FRAME:FILE: save that frame as a PNG file (repeatable)");
  app.add_option("--audio-log", common.audioLog, "write a line per clip and music played to this file");
  app.add_option("--board-log", common.boardLog, "write the board as JSON lines when play begins and after each turn end");
  app.add_option("--window", common.windowSize, "WIDTHxHEIGHT: the window's size in pixels (default 540x960)");
  app.add_flag("--no-map", common.noMap, "open on the level start of --level instead of the level map");
  app.add_flag("--dev", common.dev, "turn the developer keys on (W wins, L loses, R restarts, ...)");

  auto* levels = app.add_subcommand("levels", "level content tools");
  auto* check = levels->add_subcommand(
      "check", "validate every content file and play each level with the bot; exits non-zero on any problem");
  glimmerdale::app::CheckOptions checkOpts;
  check->add_option("--runs", checkOpts.runs, "plays of each level by the greedy bot (0: none)")->check(CLI::Range(0, 10000));
  // Without this option levels check takes the machine's thread count held between 1 and 4: 16
  // threads give 4 workers, and an unknown count, reported as 0, gives 1.
  check->add_option("--jobs", checkOpts.jobs, "worker processes for the plays (default: up to four)")->check(CLI::Range(1, 4096));
  // "levels" alone does nothing, so leaving out its subcommand is a parse error. The program
  // itself has no such rule, because no subcommand means the window.
  levels->require_subcommand(1);

  std::string atlasOut;
  auto* atlas = app.add_subcommand("atlas", "write the texture atlas drawn at start-up to a PNG file");
  atlas->add_option("file", atlasOut, "the PNG file to write")->required();

  std::string scenario;
  auto* replay = app.add_subcommand("replay", "play a scenario headless and print the state after each move as JSON lines");
  replay->add_option("scenario", scenario, "the scenario file (JSON)")->required()->check(CLI::ExistingFile);

  glimmerdale::app::SimOptions simOpts;
  auto* sim = app.add_subcommand("sim", "a bot plays levels many times headless and reports how hard they are");
  // Separate from the program's own --level: placed after "sim" it fills this field, placed before
  // "sim" it fills common.level.
  sim->add_option("--level", simOpts.level, "the level to play");
  sim->add_flag("--all", simOpts.all, "play every level of the content (and draw the win-rate chart)");
  sim->add_option("--runs", simOpts.runs, "plays of each level")->check(CLI::Range(1, 10000000));
  sim->add_option("--jobs", simOpts.jobs, "worker processes (default: one a core)")->check(CLI::Range(1, 4096));
  sim->add_option("--policy", simOpts.policy, "how the bot chooses: greedy, random or lookahead");
  sim->add_option("--width", simOpts.width, "lookahead: try only this many of the greedy bot's best moves (0: all)")
      ->check(CLI::Range(0, 1000));
  sim->add_option("--max-moves", simOpts.maxTries, "moves the bot tries at most in one play")->check(CLI::Range(1, 100000));
  sim->add_option("--shard", simOpts.shard, "I/N: play only the I-th of N equal parts of the runs (I from 1)");
  sim->add_option("--play-timeout", simOpts.playTimeout, "stop a play that takes longer than this many seconds (0: never)")
      ->check(CLI::Range(0.0, 1e9));
  sim->add_flag("--json", simOpts.json, "write the report as JSON, with every play");
  sim->add_option("--out", simOpts.out, "write the report to this file");
  sim->add_option("--chart", simOpts.chart, "write the win-rate chart (SVG) to this file");
  // Nested under sim, so a merge marks both sim and merge as parsed; the dispatch at the end
  // depends on this.
  auto* simMerge = sim->add_subcommand("merge", "put the JSON reports of a run's parts together into the run's report");
  simMerge->add_option("files", simOpts.mergeFiles, "the parts' JSON reports")->required()->check(CLI::ExistingFile);

  for (CLI::App* sub : {check, atlas, replay, sim, simMerge})
    sub->footer("The program's options (--content, --data, --seed, -v, ...) may stand before or after the command.");

  // CLI11 reports help and version requests as exceptions derived from ParseError. Their handlers
  // must come before the general one, or --help would end as a usage error with status 2 instead
  // of printing its text and returning 0.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }

  // Holds until a command sets its own level: levels check turns the log off, and replay installs
  // another logger that shows warnings unless -v is given.
  spdlog::set_level(common.verbose ? spdlog::level::debug : spdlog::level::info);
  platform::DebugSettings::ForceDeveloperKeys(common.dev);
  // A folder given by hand wins and is only checked to exist. Otherwise the first candidate
  // holding a "Levels" folder is taken. With neither, atlas alone goes on; the other commands and
  // the window stop with status 1.
  if (!common.content.empty()) {
    platform::Resources::SetRoot(common.content);
  } else if (auto dir = glimmerdale::app::DefaultContentDir(argv[0])) {
    platform::Resources::SetRoot(*dir);
  } else if (!atlas->parsed()) {
    std::string looked;
    for (const auto& d : glimmerdale::app::ContentCandidates(argv[0])) looked += (looked.empty() ? "" : ", ") + d.string();
    std::cerr << "glimmerdale: no content folder found (looked in " << looked << "); give one with --content DIR\n";
    return 1;
  }
  spdlog::debug("content folder: {}", platform::Resources::Root().string());

  // Every command knows the game's kinds (templates, content checks, pictures).
  glimmerdale::game::RegisterGameKinds();
  // The path is empty when neither XDG_CACHE_HOME nor HOME holds an absolute path.
  platform::BuildCache::SetFolder(glimmerdale::app::CacheDir().string());
  if (check->parsed()) return glimmerdale::app::RunLevelsCheck(common, checkOpts, std::cout);
  if (atlas->parsed()) return glimmerdale::app::RunAtlas(atlasOut);
  if (replay->parsed()) return glimmerdale::app::RunReplay(common, scenario, std::cout);
  // Must be tested before sim, which also counts as parsed during a merge; the other way round, a
  // merge would start plays.
  if (simMerge->parsed()) return glimmerdale::app::RunSimMerge(common, simOpts, std::cout);
  if (sim->parsed()) return glimmerdale::app::RunSim(common, simOpts, std::cout);
  // Reached only when none of the commands above was parsed.
  return glimmerdale::app::RunWindow(common);
}
