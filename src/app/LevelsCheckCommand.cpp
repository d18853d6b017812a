// glimmerdale levels check: every content file, each problem on its own line; then each
// level is played a few times by the greedy bot, as sim plays it, and a level that no
// play won, or a play that the bot or a stall guard of the game stopped, is a problem
// too, with the seed and the line `replay` plays it again with.
#include "app/Commands.h"

#include "level/ContentCheck.h"
#include "level/LevelContainer.h"
#include "level/LoadingManager.h"
#include "level/ScriptableLevelManager.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <ostream>
#include <thread>

namespace glimmerdale::app {

namespace {

using Quillet::Scripts::Level::LevelContainer;
using Quillet::Scripts::Level::LevelScriptable;

// Where a level's record is reported: its own file, or the level list.
std::string RecordFile(int level) {
  const std::string own = LevelContainer::ResourcePath(level);
  return (platform::Resources::Exists(own) ? own : std::string(LevelScriptable::kResourcePath)) + ".json";
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string s;
  for (const auto& p : parts) s += (s.empty() ? "" : "; ") + p;
  return s;
}

void CheckPlays(const CommonOptions& o, const CheckOptions& co, platform::ContentErrors& errs) {
  std::vector<int> levels;
  for (int n = 1, last = Quillet::Scripts::Level::LoadingManager::GetLastLevelNum(); n <= last; ++n) {
    platform::ContentErrors quiet;
    quiet.SetQuiet(true);
    // A record that cannot be read is reported by the content check already.
    if (Quillet::Scripts::System::ScriptableLevelManager::LoadLevel(n, &quiet)) levels.push_back(n);
  }
  if (levels.empty()) return;
  sim::ReportHeader h;
  h.runs = co.runs;
  h.seed = o.seed ? o.seed : 1;
  const int jobs = co.jobs > 0 ? co.jobs : int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  const auto played = PlayLevels(levels, h, jobs, /*playTimeout=*/120, o.verbose, "levels check");
  if (played.size() != levels.size()) {
    errs.Add("(plays)", "", "no worker process could be started");
    return;
  }
  for (const sim::LevelRuns& l : played) {
    const std::string file = RecordFile(l.level);
    bool won = false;
    for (const sim::RunResult& r : l.runs) {
      won = won || r.outcome == "won";
      if (!r.Bug()) continue;
      std::vector<std::string> what{r.outcome};
      what.insert(what.end(), r.flags.begin(), r.flags.end());
      errs.Add(file, "play " + std::to_string(r.run),
               "seed " + std::to_string(r.seed) + ": " + Joined(what) + "; replay: " + sim::ReplayLine(h, l.level, r.seed));
    }
    if (!won && !l.runs.empty())
      errs.Add(file, "plays",
               "none of " + std::to_string(l.runs.size()) + " plays by the greedy bot won the level; replay one: " +
                   sim::ReplayLine(h, l.level, l.runs.front().seed));
  }
}

}  // namespace

int RunLevelsCheck(const CommonOptions& o, const CheckOptions& co, std::ostream& out) {
  // The problems are printed once, by the checker; the log would only repeat them.
  spdlog::set_level(spdlog::level::off);
  // The plays first: their workers are forked from this process, which then stands as
  // sim's does when it forks them, so each play is the one its replay line plays (the
  // file checks leave class-wide state behind that would change later plays).
  platform::ContentErrors plays;
  if (co.runs > 0) CheckPlays(o, co, plays);
  platform::ContentErrors errs;
  const size_t files = Quillet::Scripts::Level::CheckContent(errs);
  for (const auto& e : plays.all()) errs.Add(e.file, e.field, e.reason);
  for (const auto& e : errs.all()) out << e.ToString() << "\n";
  if (errs.empty()) out << "content ok (" << files << " files" << (co.runs > 0 ? ", each level played " + std::to_string(co.runs) + (co.runs == 1 ? " time" : " times") : std::string()) << ")\n";
  else out << errs.size() << (errs.size() == 1 ? " problem" : " problems") << "\n";
  return errs.empty() ? 0 : 1;
}

}  // namespace glimmerdale::app
