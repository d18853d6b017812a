#pragma once
// The simulator's report: one result per play, and per level what a designer reads from
// them (win rate, stars, moves or seconds to spare, score, reshuffles, plays to look at).
// Everything in a summary is worked out from the plays alone, in run order, so parts of a
// report played apart and put together give the same report as one run.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace glimmerdale::app::sim {

// How a play ended. Won and lost are the level's own verdicts; the rest are bug signals.
//   stalled  — the level neither ended nor went on (the bot found nothing to play, or a
//              guard of the bot stopped it)
//   timeout  — a wait for the game that should end did not (a turn that never settled)
//   crashed  — the worker process died during the play
//   hung     — the play took longer than its wall-clock allowance and was stopped
struct RunResult {
  int run = 0;  // 0-based index within the level's runs
  uint64_t seed = 0;
  std::string outcome;  // "won", "lost", "stalled", "timeout", "crashed", "hung"
  int stars = 0;        // 0 unless won
  int score = 0;
  std::optional<int> left;  // moves or seconds left when the target was reached (wins)
  int moves = 0;            // moves the game took
  int reshuffles = 0;
  // Signals from a play that may still have ended well: a stall guard of the game that
  // fired, a wait that timed out, a world brought back by its steps that differed.
  std::vector<std::string> flags;

  bool Bug() const { return !(outcome == "won" || outcome == "lost") || !flags.empty(); }
  nlohmann::json ToJson() const;
  static std::optional<RunResult> FromJson(const nlohmann::json& j, std::string& error);
};

struct LevelRuns {
  int level = 0;
  std::string limitType;  // "MOVES" or "TIME"
  std::vector<RunResult> runs;
};

// What a report was asked for: the same in every part of it.
struct ReportHeader {
  std::string policy = "greedy";
  int width = 0;       // lookahead width (0: every candidate)
  int maxTries = 200;  // moves a bot tries at most
  uint64_t seed = 1;
  int runs = 0;        // per level
  bool all = false;    // every level of the content
  int shardIndex = 1, shardCount = 1;

  bool SameAs(const ReportHeader& o) const;
};

struct Report {
  ReportHeader header;
  std::vector<LevelRuns> levels;
};

// The seed of run k of a report seeded with S: well spread, never 0, and below 2^48 so
// any JSON reader keeps it exact.
uint64_t RunSeed(uint64_t seed, int k);
// The runs [first, last) that part index (1-based) of count plays out of `runs`.
std::pair<int, int> ShardRange(int runs, int index, int count);

// Wilson score interval for `wins` of `n` at 95 %.
std::pair<double, double> Wilson(int wins, int n);
// Nearest-rank percentile p (0-100] of sorted values.
int Percentile(const std::vector<int>& sorted, int p);

nlohmann::json ToJson(const Report& r);
std::optional<Report> FromJson(const nlohmann::json& j, std::string& error);
// Puts parts together: the same header, each part of the count once; false with a reason.
std::optional<Report> Merge(const std::vector<Report>& parts, std::string& error);

// The line a scenario file needs so that `replay` plays this run again.
std::string ReplayLine(const ReportHeader& h, int level, uint64_t seed);
void WriteText(const Report& r, std::ostream& out);
// A bar chart of the win rate per level with its 95 % interval.
std::string WinRateSvg(const Report& r);

}  // namespace glimmerdale::app::sim
