/*
 * Turns the results of plays into statistics per level and moves whole reports through JSON, text
 * and an SVG chart. ToJson and WriteText derive their figures from the plays through the same
 * Summary. FromJson reads back just the header and the plays, so a merged report is summed up
 * afresh and not averaged from its parts. ShardRange fixes which runs belong to a part, both when
 * the parts are played and when Merge checks them. No state is kept between calls.
 */
#include "app/SimReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <ostream>
#include <sstream>

namespace glimmerdale::app::sim {

using nlohmann::json;

namespace {

// Used twice: Summary starts its counters from it and RunResult::FromJson refuses other names. A
// new outcome belongs here and in that function's error text.
constexpr const char* kOutcomes[] = {"won", "lost", "stalled", "timeout", "crashed", "hung"};

std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// Means are kept to three decimals, so the report reads the same wherever it was added up.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// Derives a level's figures from its plays. It works on copies of the scores and leftovers, so the
// order of l.runs, which Merge depends on, stays untouched.
json Summary(const LevelRuns& l) {
  const int n = int(l.runs.size());
  int wins = 0;
  int stars[4] = {};
  std::vector<int> scores, left;
  long long reshuffles = 0;
  int reshuffledRuns = 0;
  std::map<std::string, int> outcomes;
  // Starting from zero makes outcomes that did not occur show up in the report as 0.
  for (const char* o : kOutcomes) outcomes[o] = 0;
  for (const auto& r : l.runs) {
    ++outcomes[r.outcome];
    if (r.outcome == "won") {
      ++wins;
      if (r.left) left.push_back(*r.left);
    }
    // The clamp keeps the index inside the array. Lost plays are counted as well, so the four
    // numbers add up to the plays.
    ++stars[std::clamp(r.stars, 0, 3)];
    scores.push_back(r.score);
    reshuffles += r.reshuffles;
    // The comparison adds 0 or 1, so this counts plays with at least one reshuffle, while the line
    // above adds up the reshuffles.
    reshuffledRuns += r.reshuffles > 0;
  }
  // Percentile needs sorted input, and the smallest and largest leftovers are taken from the ends
  // of the list.
  std::sort(scores.begin(), scores.end());
  std::sort(left.begin(), left.end());
  const auto [lo, hi] = Wilson(wins, n);
  json s;
  s["plays"] = n;
  s["wins"] = wins;
  s["winRate"] = n ? Round3(double(wins) / n) : 0.0;
  s["winRate95"] = {Round3(lo), Round3(hi)};
  s["stars"] = {stars[0], stars[1], stars[2], stars[3]};
  // null tells "no win with a leftover" from a true leftover of 0. The sum for the mean starts at
  // 0.0, so it is added up as a double and cannot overflow an int.
  if (left.empty()) s["left"] = nullptr;
  else
    s["left"] = {{"unit", l.limitType == "TIME" ? "seconds" : "moves"},
                 {"mean", Round3(std::accumulate(left.begin(), left.end(), 0.0) / double(left.size()))},
                 {"min", left.front()},
                 {"p50", Percentile(left, 50)},
                 {"max", left.back()}};
  if (scores.empty()) s["score"] = nullptr;
  else
    s["score"] = {{"p10", Percentile(scores, 10)}, {"p25", Percentile(scores, 25)}, {"p50", Percentile(scores, 50)},
                  {"p75", Percentile(scores, 75)}, {"p90", Percentile(scores, 90)},
                  {"mean", Round3(std::accumulate(scores.begin(), scores.end(), 0.0) / double(scores.size()))}};
  s["reshuffles"] = {{"total", reshuffles}, {"plays", reshuffledRuns}};
  s["outcomes"] = outcomes;
  return s;
}

bool ReadInt(const json& j, const char* key, int& v, std::string& error) {
  // The comma form sets the error and then yields the value to return; the readers below use it
  // too. On failure v keeps its old value.
  if (!j.contains(key) || !j[key].is_number_integer()) return error = std::string("expected a whole number '") + key + "'", false;
  v = j[key].get<int>();
  return true;
}

}  // namespace

// Depends on nothing but the request's seed and the run number, so any worker or part computes the
// same value.
uint64_t RunSeed(uint64_t seed, int k) {
  // splitmix64 of the seed stepped k + 1 times.
  uint64_t z = seed + 0x9e3779b97f4a7c15ull * (uint64_t(k) + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  // Leaves 48 bits, few enough for JSON readers that keep numbers as doubles to hold the seed
  // exactly.
  z >>= 16;
  // 0 is avoided because RunSim takes a seed of 0 as none given.
  return z ? z : 1;
}

// Gives part index, counted from 1, as a range without its end. Neighbours share a bound, so there
// is no gap or overlap: 10 runs in 4 parts are cut at 0, 2, 5, 7 and 10. With more parts than
// runs, some parts are empty.
std::pair<int, int> ShardRange(int runs, int index, int count) {
  // The product is taken in 64 bits, since runs times i can pass the range of int before the
  // division brings it down.
  const auto at = [&](int i) { return int(int64_t(runs) * i / count); };
  return {at(index - 1), at(index)};
}

std::pair<double, double> Wilson(int wins, int n) {
  if (n <= 0) return {0.0, 0.0};
  constexpr double z = 1.959963984540054;
  const double p = double(wins) / n, z2 = z * z;
  const double denom = 1 + z2 / n;
  const double centre = (p + z2 / (2.0 * n)) / denom;
  // Starting with 4.0 makes the product a double from the first step, so n * n does not overflow.
  const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n * n)) / denom;
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Nearest rank: the result is a value from the list, not one between two. For 10 values and p = 25
// the rank is (250 + 99) / 100 = 3, the third smallest. The input must be sorted in rising order.
int Percentile(const std::vector<int>& sorted, int p) {
  if (sorted.empty()) return 0;
  const size_t n = sorted.size();
  size_t rank = size_t((uint64_t(p) * n + 99) / 100);  // ceil(p / 100 * n)
  // For p = 0 the formula gives rank 0, which would read before the start of the list.
  rank = std::clamp<size_t>(rank, 1, n);
  return sorted[rank - 1];
}

// ---- Plays ----------------------------------------------------------------------------

json RunResult::ToJson() const {
  json j = {{"run", run}, {"seed", seed}, {"outcome", outcome}, {"stars", stars},
            {"score", score}, {"moves", moves}, {"reshuffles", reshuffles}};
  j["left"] = left ? json(*left) : json(nullptr);
  if (!flags.empty()) j["flags"] = flags;
  return j;
}

// Strict about the numbers, the seed and the outcome, but lenient about the rest: a left that is
// not a whole number stays empty, and flags that are not strings are skipped.
std::optional<RunResult> RunResult::FromJson(const json& j, std::string& error) {
  RunResult r;
  if (!j.is_object()) return error = "a play: expected an object", std::nullopt;
  if (!ReadInt(j, "run", r.run, error) || !ReadInt(j, "stars", r.stars, error) || !ReadInt(j, "score", r.score, error) ||
      !ReadInt(j, "moves", r.moves, error) || !ReadInt(j, "reshuffles", r.reshuffles, error))
    return std::nullopt;
  // The parser stores whole numbers from 0 up as unsigned, so this admits the full 64-bit range
  // and refuses negative seeds.
  if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return error = "a play: expected a 'seed'", std::nullopt;
  r.seed = j["seed"].get<uint64_t>();
  if (!j.contains("outcome") || !j["outcome"].is_string() ||
      std::none_of(std::begin(kOutcomes), std::end(kOutcomes), [&](const char* o) { return j["outcome"] == o; }))
    return error = "a play: 'outcome' must be one of won, lost, stalled, timeout, crashed, hung", std::nullopt;
  r.outcome = j["outcome"].get<std::string>();
  if (j.contains("left") && j["left"].is_number_integer()) r.left = j["left"].get<int>();
  if (j.contains("flags") && j["flags"].is_array())
    for (const auto& f : j["flags"])
      if (f.is_string()) r.flags.push_back(f.get<std::string>());
  return r;
}

// Leaves out the part's index and count, as the index differs between parts of one request; Merge
// compares the count itself.
bool ReportHeader::SameAs(const ReportHeader& o) const {
  return policy == o.policy && width == o.width && maxTries == o.maxTries && seed == o.seed && runs == o.runs &&
         all == o.all;
}

// Builds a scenario that ReadScenario accepts. Values equal to the defaults of Scenario are left
// out, so changing "greedy", the width of 0 or the 200 moves there would change what these lines
// replay unless this function follows.
std::string ReplayLine(const ReportHeader& h, int level, uint64_t seed) {
  json j = {{"levelNum", level}, {"seed", seed}, {"moves", "bot"}};
  if (h.policy != "greedy") j["policy"] = h.policy;
  if (h.policy == "lookahead" && h.width > 0) j["width"] = h.width;
  if (h.maxTries != 200) j["botMoves"] = h.maxTries;
  return j.dump();
}

// ---- Reports --------------------------------------------------------------------------

json ToJson(const Report& r) {
  const ReportHeader& h = r.header;
  json j;
  j["report"] = "glimmerdale sim";
  j["policy"] = h.policy;
  if (h.policy == "lookahead") j["width"] = h.width;
  j["maxTries"] = h.maxTries;
  j["seed"] = h.seed;
  j["runs"] = h.runs;
  j["all"] = h.all;
  if (h.shardCount > 1) j["shard"] = {{"index", h.shardIndex}, {"count", h.shardCount}};
  json levels = json::array();
  for (const auto& l : r.levels) {
    json runs = json::array();
    // Buggy plays are listed a second time with a replay line, so they can be found without
    // searching the plays.
    json bugs = json::array();
    for (const auto& run : l.runs) {
      runs.push_back(run.ToJson());
      if (run.Bug()) {
        json b = {{"run", run.run}, {"seed", run.seed}, {"outcome", run.outcome}, {"replay", ReplayLine(h, l.level, run.seed)}};
        if (!run.flags.empty()) b["flags"] = run.flags;
        bugs.push_back(b);
      }
    }
    json s = Summary(l);
    s["bugs"] = bugs;
    levels.push_back({{"level", l.level}, {"limitType", l.limitType}, {"summary", s}, {"plays", runs}});
  }
  j["levels"] = levels;
  return j;
}

// Rebuilds a report from what ToJson wrote. Summaries and bug lists are passed over, since both
// can be worked out from the plays.
std::optional<Report> FromJson(const json& j, std::string& error) {
  if (!j.is_object() || j.value("report", "") != "glimmerdale sim")
    return error = "not a report of glimmerdale sim", std::nullopt;
  Report r;
  ReportHeader& h = r.header;
  h.policy = j.value("policy", "");
  h.width = j.value("width", 0);
  if (!ReadInt(j, "maxTries", h.maxTries, error) || !ReadInt(j, "runs", h.runs, error)) return std::nullopt;
  if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return error = "expected a 'seed'", std::nullopt;
  h.seed = j["seed"].get<uint64_t>();
  h.all = j.value("all", false);
  if (j.contains("shard")) {
    const json& s = j["shard"];
    if (!s.is_object() || !ReadInt(s, "index", h.shardIndex, error) || !ReadInt(s, "count", h.shardCount, error))
      return error = "shard: " + error, std::nullopt;
  }
  if (!j.contains("levels") || !j["levels"].is_array()) return error = "expected 'levels'", std::nullopt;
  for (const auto& lj : j["levels"]) {
    LevelRuns l;
    if (!lj.is_object() || !ReadInt(lj, "level", l.level, error)) return error = "levels: " + error, std::nullopt;
    l.limitType = lj.value("limitType", "MOVES");
    if (!lj.contains("plays") || !lj["plays"].is_array())
      return error = "level " + std::to_string(l.level) + ": expected 'plays'", std::nullopt;
    for (const auto& pj : lj["plays"]) {
      auto run = RunResult::FromJson(pj, error);
      // RunResult::FromJson does not know its level, so the level is put in front of its message
      // here.
      if (!run) return error = "level " + std::to_string(l.level) + ": " + error, std::nullopt;
      l.runs.push_back(std::move(*run));
    }
    r.levels.push_back(std::move(l));
  }
  return r;
}

// Joins the parts of one request into the report an undivided run would give, or says in error why
// they do not fit together. Each part must be there exactly once.
std::optional<Report> Merge(const std::vector<Report>& parts, std::string& error) {
  if (parts.empty()) return error = "no reports to merge", std::nullopt;
  const ReportHeader& first = parts.front().header;
  const int count = first.shardCount;
  // One slot per part lets the files come in any order and shows up doubles and gaps. The slots
  // point into parts and copy nothing.
  std::vector<const Report*> byIndex(size_t(count), nullptr);
  for (const auto& p : parts) {
    const ReportHeader& h = p.header;
    if (!h.SameAs(first) || h.shardCount != count)
      return error = "the reports were not asked for alike (policy, seed, runs, levels and part count must agree)",
             std::nullopt;
    if (h.shardIndex < 1 || h.shardIndex > count) return error = "a part index out of its count", std::nullopt;
    if (byIndex[size_t(h.shardIndex - 1)])
      return error = "part " + std::to_string(h.shardIndex) + " of " + std::to_string(count) + " is given twice",
             std::nullopt;
    byIndex[size_t(h.shardIndex - 1)] = &p;
  }
  for (int i = 0; i < count; ++i)
    if (!byIndex[size_t(i)])
      return error = "part " + std::to_string(i + 1) + " of " + std::to_string(count) + " is missing", std::nullopt;

  Report out;
  out.header = first;
  // Marks the result as undivided, so ToJson writes no "shard" for it.
  out.header.shardIndex = out.header.shardCount = 1;
  for (const auto& l : byIndex.front()->levels) out.levels.push_back({l.level, l.limitType, {}});
  for (int i = 0; i < count; ++i) {
    const Report& p = *byIndex[size_t(i)];
    if (p.levels.size() != out.levels.size())
      return error = "part " + std::to_string(i + 1) + " has other levels", std::nullopt;
    const auto [from, to] = ShardRange(first.runs, i + 1, count);
    for (size_t li = 0; li < p.levels.size(); ++li) {
      const LevelRuns& l = p.levels[li];
      if (l.level != out.levels[li].level) return error = "part " + std::to_string(i + 1) + " has other levels", std::nullopt;
      // The size must match the part's share: part 2 of 4 of 10 runs has to bring 3 plays for each
      // level.
      if (int(l.runs.size()) != to - from)
        return error = "part " + std::to_string(i + 1) + ", level " + std::to_string(l.level) + ": " +
                       std::to_string(l.runs.size()) + " plays, expected " + std::to_string(to - from),
               std::nullopt;
      // Checks the run numbers one by one; for that part they must be 2, 3 and 4. Together with
      // the size check this makes the joined runs count from 0 to runs - 1.
      for (size_t k = 0; k < l.runs.size(); ++k)
        if (l.runs[k].run != from + int(k))
          return error = "part " + std::to_string(i + 1) + ", level " + std::to_string(l.level) + ": plays out of order",
                 std::nullopt;
      out.levels[li].runs.insert(out.levels[li].runs.end(), l.runs.begin(), l.runs.end());
    }
  }
  return out;
}

// ---- Text and chart -------------------------------------------------------------------

void WriteText(const Report& r, std::ostream& out) {
  const ReportHeader& h = r.header;
  out << "policy " << h.policy;
  if (h.policy == "lookahead") out << " (width " << (h.width > 0 ? std::to_string(h.width) : "all") << ")";
  out << ", seed " << h.seed << ", " << h.runs << " plays a level";
  if (h.shardCount > 1) {
    const auto [from, to] = ShardRange(h.runs, h.shardIndex, h.shardCount);
    // The range leaves out its end, so the last play printed is to - 1: part 2 of 4 of 10 runs
    // reads "plays 2 to 4".
    out << "; part " << h.shardIndex << " of " << h.shardCount << " (plays " << from << " to " << to - 1 << ")";
  }
  out << "\n\n";
  char line[512];
  // The column widths here and in the row format further down must be changed together, or the
  // headings no longer stand over their values.
  std::snprintf(line, sizeof line, "%5s %5s %6s %-15s %-15s %-22s %-21s %-12s %4s\n", "level", "plays", "won",
                "95 % interval", "stars 0/1/2/3", "left on a win", "score p10/p50/p90", "reshuffles", "bugs");
  out << line;
  // Collected while the rows are written, so the details follow the table and do not cut through
  // it.
  std::vector<std::string> bugLines;
  for (const auto& l : r.levels) {
    const json s = Summary(l);
    const int n = s["plays"];
    std::string left = "-";
    if (!s["left"].is_null()) {
      const json& lf = s["left"];
      left = Fixed(lf["mean"].get<double>(), 1) + " " + (l.limitType == "TIME" ? "s" : "moves") + " (" +
             std::to_string(lf["min"].get<int>()) + "-" + std::to_string(lf["max"].get<int>()) + ")";
    }
    std::string score = "-";
    if (!s["score"].is_null())
      score = std::to_string(s["score"]["p10"].get<int>()) + "/" + std::to_string(s["score"]["p50"].get<int>()) + "/" +
              std::to_string(s["score"]["p90"].get<int>());
    const std::string stars = std::to_string(s["stars"][0].get<int>()) + "/" + std::to_string(s["stars"][1].get<int>()) +
                              "/" + std::to_string(s["stars"][2].get<int>()) + "/" +
                              std::to_string(s["stars"][3].get<int>());
    const std::string won = n ? Fixed(100.0 * s["wins"].get<int>() / n, 1) + "%" : "-";
    // The bounds are already rounded to three decimals, which is just what one decimal of a
    // percentage needs: 0.943 prints as 94.3.
    const std::string interval = Fixed(100.0 * s["winRate95"][0].get<double>(), 1) + "-" +
                                 Fixed(100.0 * s["winRate95"][1].get<double>(), 1) + "%";
    const std::string resh = std::to_string(s["reshuffles"]["total"].get<long long>()) + " in " +
                             std::to_string(s["reshuffles"]["plays"].get<int>());
    int bugs = 0;
    for (const auto& run : l.runs) {
      if (!run.Bug()) continue;
      ++bugs;
      std::string why = run.outcome;
      for (const auto& f : run.flags) why += "; " + f;
      bugLines.push_back("level " + std::to_string(l.level) + " play " + std::to_string(run.run) + " (seed " +
                         std::to_string(run.seed) + "): " + why + "\n    replay: " + ReplayLine(h, l.level, run.seed));
    }
    std::snprintf(line, sizeof line, "%5d %5d %6s %-15s %-15s %-22s %-21s %-12s %4d\n", l.level, n, won.c_str(),
                  interval.c_str(), stars.c_str(), left.c_str(), score.c_str(), resh.c_str(), bugs);
    out << line;
  }
  if (!bugLines.empty()) {
    out << "\nplays to look at (save the replay line as a scenario file and run `glimmerdale replay FILE`):\n";
    for (const auto& b : bugLines) out << "  " << b << "\n";
  }
}

std::string WinRateSvg(const Report& r) {
  const int n = int(r.levels.size());
  const int left = 56, top = 40, plotH = 240, bar = 28, gap = 12, bottom = 44;
  // Each level takes 40 units and one more gap closes the row, so 3 levels need 132. At least one
  // place is kept, which gives an empty report a drawable chart.
  const int plotW = std::max(1, n) * (bar + gap) + gap;
  const int width = left + plotW + 20, height = top + plotH + bottom;
  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height << "\" viewBox=\"0 0 "
    << width << ' ' << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  s << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  s << "<text x=\"" << left << "\" y=\"22\" font-size=\"14\">Win rate per level (" << r.header.policy << " bot, "
    << r.header.runs << " plays each, seed " << r.header.seed << "), with its 95 % interval</text>\n";
  for (int t = 0; t <= 100; t += 25) {
    // SVG counts y downwards, so the share is turned over: 0 % lies at 280, 25 % at 220 and 100 %
    // at 40.
    const double y = top + plotH * (1 - t / 100.0);
    s << "<line x1=\"" << left << "\" x2=\"" << left + plotW << "\" y1=\"" << y << "\" y2=\"" << y
      << "\" stroke=\"#dddddd\"/>\n";
    s << "<text x=\"" << left - 6 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">" << t << " %</text>\n";
  }
  for (int i = 0; i < n; ++i) {
    const LevelRuns& l = r.levels[size_t(i)];
    const int plays = int(l.runs.size());
    const int wins = int(std::count_if(l.runs.begin(), l.runs.end(), [](const RunResult& x) { return x.outcome == "won"; }));
    const double rate = plays ? double(wins) / plays : 0;
    const auto [lo, hi] = Wilson(wins, plays);
    const double x = left + gap + i * (bar + gap);
    const double h = plotH * rate;
    // A rect is placed by its upper edge, so the bar's height is taken off the baseline: a rate of
    // 0.5 gives a height of 120 starting at y 160.
    s << "<rect x=\"" << x << "\" y=\"" << top + plotH - h << "\" width=\"" << bar << "\" height=\"" << h
      << "\" fill=\"#4a90c8\"><title>level " << l.level << ": " << Fixed(100 * rate, 1) << " % of " << plays
      << "</title></rect>\n";
    const double cx = x + bar / 2.0, ylo = top + plotH * (1 - lo), yhi = top + plotH * (1 - hi);
    // One path draws the interval: a vertical line from the low to the high bound, then a 12 unit
    // cap at each end, begun 6 left of the centre.
    s << "<path d=\"M" << cx << ' ' << ylo << "V" << yhi << "M" << cx - 6 << ' ' << ylo << "h12M" << cx - 6 << ' '
      << yhi << "h12\" stroke=\"#1d3d5c\" stroke-width=\"1.5\" fill=\"none\"/>\n";
    s << "<text x=\"" << cx << "\" y=\"" << top + plotH + 16 << "\" text-anchor=\"middle\">" << l.level << "</text>\n";
  }
  // Drawn after the bars because SVG paints later shapes on top, which keeps the baseline visible
  // across their feet.
  s << "<line x1=\"" << left << "\" x2=\"" << left + plotW << "\" y1=\"" << top + plotH << "\" y2=\"" << top + plotH
    << "\" stroke=\"#333333\"/>\n";
  s << "<text x=\"" << left + plotW / 2 << "\" y=\"" << height - 8 << "\" text-anchor=\"middle\">level</text>\n";
  s << "</svg>\n";
  return s.str();
}

}  // namespace glimmerdale::app::sim
