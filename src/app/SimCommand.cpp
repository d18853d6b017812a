// glimmerdale sim: a bot plays levels many times headless, at full speed, and the report
// says how hard each level is. The plays run in worker processes forked from this one
// (the engine, the controllers, the score, the random generator and the preference store
// are process-wide, so one process plays one world at a time); each worker plays the runs
// it is handed one after another, each in a fresh world with a fresh preference store in
// memory (a world's teardown puts every class-wide value back as a fresh program has it),
// and sends back one line per play. A worker that dies takes only the play it was playing
// with it: a fresh one takes over the rest. A play's result depends only on its level,
// seed and bot, so the report is the same whatever the number of workers or parts.
#include "app/Commands.h"
#include "app/HeadlessPlay.h"
#include "app/SimReport.h"

#include "level/GameTypes.h"
#include "level/LoadingManager.h"
#include "level/ScriptableLevelManager.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace glimmerdale::app {

namespace {

using Quillet::Scripts::GameState;
using Quillet::Scripts::Core::LevelManager;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// One play to be done. RunSim and PlayLevels fill it by position, so the order of the fields
// matters. levelIndex is the place in the caller's list of levels, which brings the result back to
// its level, while level is the number that gets loaded. run counts within the whole request, not
// within a part.
struct Task {
  int levelIndex = 0;
  int level = 0;
  int run = 0;
  uint64_t seed = 0;
};

// The game's own guards that let a stuck level go on: a play that needed one is a bug.
constexpr const char* kGuardTexts[] = {"did not settle", "would not fire", "released: its item stayed"};

// A drill for the workers' recovery: with GD_SIM_CRASH_RUN=N in the environment, the play
// of run N (of every level) crashes its worker once its world stands.
int CrashDrillRun() {
  const char* v = std::getenv("GD_SIM_CRASH_RUN");
  return v && *v ? std::atoi(v) : -1;
}

sim::RunResult PlayOnce(const Task& t, const sim::ReportHeader& h) {
  sim::RunResult r;
  r.run = t.run;
  r.seed = t.seed;
  platform::LogCapture log;
  platform::ContentErrors errs;
  auto stored = Quillet::Scripts::System::ScriptableLevelManager::LoadLevel(t.level, &errs);
  if (!stored) {
    r.outcome = "stalled";
    r.flags.push_back("the level cannot be read");
    return r;
  }
  EnsurePlayableTarget(*stored);
  auto policy = Policy::Make(h.policy, t.seed, h.width);
  BotSession s;
  s.make = [&] {
    platform::PlayerPrefs::OpenInMemory();
    return std::make_unique<HeadlessGame>(stored, t.level, t.seed, true);
  };
  s.game = s.make();
  if (!s.game->ready()) {
    r.outcome = "stalled";
    r.flags.push_back("the level cannot be played");
    return r;
  }
  if (t.run == CrashDrillRun()) {
    ::prctl(PR_SET_DUMPABLE, 0);  // a drill leaves no core file behind
    // The worker dies of the signal itself, not through a handler that a checking build
    // (the address sanitizer's) may have put on it and that ends the process otherwise.
    ::signal(SIGSEGV, SIG_DFL);
    ::raise(SIGSEGV);
  }
  int played = 0;
  const bool stopped = PlayBot(s, *policy, played, h.maxTries, [](const BotMove&, bool) {});
  HeadlessGame& g = *s.game;
  g.Finish();
  const LevelManager& lm = g.lm();
  r.score = LevelManager::Score;
  r.moves = lm.moveID;
  r.reshuffles = g.reshuffles();
  if (lm.gameStatus() == GameState::Win) {
    r.outcome = "won";
    r.stars = lm.stars;
    r.left = g.leftAtTarget();
  } else if (g.Ended()) {
    r.outcome = "lost";
  } else {
    r.outcome = g.timedOut() ? "timeout" : "stalled";
  }
  if (stopped)
    r.flags.push_back(played >= h.maxTries ? "the bot tried " + std::to_string(played) + " moves"
                                           : "the bot found no move for ten minutes of play");
  if (g.timedOut() && r.outcome != "timeout") r.flags.push_back("a wait for the game timed out");
  for (const auto& line : log.lines())
    for (const char* text : kGuardTexts)
      if (line.text.find(text) != std::string::npos) {
        const std::string flag = "stall guard: " + line.text;
        if (std::find(r.flags.begin(), r.flags.end(), flag) == r.flags.end()) r.flags.push_back(flag);
      }
  // The world goes before the next play's is made (one world at a time).
  s.game.reset();
  return r;
}

// Sends the whole string or returns false. One write may take only a part: if 4096 of 5000 bytes
// go through, the next round offers the other 904. An interrupted call is tried again, and an
// empty string succeeds without a write.
bool WriteAll(int fd, const std::string& s) {
  for (size_t done = 0; done < s.size();) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// A worker: reads task indices, one a line, plays each in this process and answers with
// its result before it reads the next.
[[noreturn]] void WorkerMain(int in, int out, const std::vector<Task>& tasks, const sim::ReportHeader& h, bool verbose) {
  std::vector<spdlog::sink_ptr> sinks;
  if (verbose) sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_st>());
  auto logger = std::make_shared<spdlog::logger>("sim", sinks.begin(), sinks.end());
  logger->set_level(verbose ? spdlog::level::debug : spdlog::level::warn);
  spdlog::set_default_logger(logger);
  std::string buf;
  char chunk[256];
  for (;;) {
    const ssize_t n = ::read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    buf.append(chunk, size_t(n));
    for (size_t nl; (nl = buf.find('\n')) != std::string::npos;) {
      const size_t i = std::stoul(buf.substr(0, nl));
      buf.erase(0, nl + 1);
      const sim::RunResult r = i < tasks.size() ? PlayOnce(tasks[i], h) : sim::RunResult{};
      if (!WriteAll(out, r.ToJson().dump() + "\n")) ::_exit(1);
    }
  }
  ::_exit(0);
}

// Draws a bar on stderr and keeps the time. The clock starts with the object and runs even when
// show is false, because PlayAll uses Seconds for its closing line. who is kept as a pointer and
// must stay valid as long as the object.
class Progress {
 public:
  Progress(size_t total, bool show, const char* who) : total_(total), show_(show), who_(who), start_(Clock::now()) {}
  void Update(size_t done) {
    if (!show_) return;
    const auto now = Clock::now();
    // Redraws at most once in 100 ms, but lets the final state through so the bar can reach its
    // full width.
    if (done < total_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    constexpr int kWidth = 30;
    // Multiplies before dividing to keep the fraction: 7 of 20 plays gives 30 * 7 / 20 = 10 marks.
    // A total of 0 counts as full, which avoids a division by zero.
    const int filled = total_ ? int(kWidth * done / total_) : kWidth;
    std::fprintf(stderr, "\r%s [%s%s] %zu/%zu plays, %.1f s", who_, std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(kWidth - filled), '.').c_str(), done, total_, Seconds());
    std::fflush(stderr);
  }
  void Done() {
    if (show_) std::fprintf(stderr, "\r\033[K");
  }
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

 private:
  size_t total_;
  bool show_;
  const char* who_;
  Clock::time_point start_, last_{};
};

// The parent's record of one worker process. task is an index into the task list or -1 when idle,
// and started means something only while task is set. A descriptor of -1 is closed already. buf
// holds output up to the next line end.
struct Worker {
  pid_t pid = -1;
  int toFd = -1, fromFd = -1;
  std::string buf;
  long task = -1;  // the task it plays now
  Clock::time_point started;
  bool killed = false;
};

// Plays every task in `jobs` worker processes; the results come back by task index.
std::vector<sim::RunResult> PlayAll(const std::vector<Task>& tasks, const sim::ReportHeader& h, int jobs,
                                    double playTimeout, bool verbose, const char* who = "sim") {
  std::vector<sim::RunResult> results(tasks.size());
  std::vector<Worker> workers;
  size_t next = 0, done = 0;
  Progress progress(tasks.size(), ::isatty(2) == 1, who);
  // The content is parsed once, before any worker is forked: every worker, and one that
  // takes over from a crashed one, finds every file parsed (parsed files are handed out as
  // they were read while they stay unchanged on disk).
  platform::Resources::Preload();
  std::cout.flush();
  std::fflush(nullptr);

  auto spawn = [&](Worker& w) {
    int down[2], up[2];
    if (::pipe(down) != 0) return false;
    if (::pipe(up) != 0) {
      ::close(down[0]);
      ::close(down[1]);
      return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
      for (int fd : {down[0], down[1], up[0], up[1]}) ::close(fd);
      return false;
    }
    if (pid == 0) {
      // Its own process group, so a stopped worker takes the copies its bot forked with it.
      ::setpgid(0, 0);
      for (const Worker& o : workers)
        for (int fd : {o.toFd, o.fromFd})
          if (fd >= 0) ::close(fd);
      ::close(down[1]);
      ::close(up[0]);
      WorkerMain(down[0], up[1], tasks, h, verbose);
    }
    ::close(down[0]);
    ::close(up[1]);
    w = Worker{};
    w.pid = pid;
    w.toFd = down[1];
    w.fromFd = up[0];
    return true;
  };
  auto hand = [&](Worker& w) {
    w.task = -1;
    if (next < tasks.size()) {
      if (WriteAll(w.toFd, std::to_string(next) + "\n")) {
        w.task = long(next++);
        w.started = Clock::now();
        return;
      }
      // The worker is gone already; its end comes through its output, and the task goes
      // to another.
    }
    // Nothing more for it: it ends when its input closes.
    if (w.toFd >= 0) ::close(w.toFd);
    w.toFd = -1;
  };
  auto finish = [&](size_t i, sim::RunResult r) {
    results[i] = std::move(r);
    ++done;
  };

  ::signal(SIGPIPE, SIG_IGN);
  const int n = std::max(1, std::min<int>(jobs, int(tasks.size())));
  workers.reserve(size_t(n));
  for (int i = 0; i < n && next < tasks.size(); ++i) {
    workers.emplace_back();
    if (!spawn(workers.back())) {
      workers.pop_back();
      break;
    }
    hand(workers.back());
  }
  if (workers.empty() && !tasks.empty()) {
    std::cerr << who << ": cannot start a worker process: " << std::strerror(errno) << "\n";
    return {};
  }

  while (done < tasks.size()) {
    std::vector<pollfd> fds;
    std::vector<Worker*> owner;
    for (auto& w : workers)
      if (w.fromFd >= 0) {
        fds.push_back({w.fromFd, POLLIN, 0});
        owner.push_back(&w);
      }
    if (fds.empty()) break;
    ::poll(fds.data(), fds.size(), 100);
    for (size_t k = 0; k < fds.size(); ++k) {
      Worker& w = *owner[k];
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char chunk[4096];
      const ssize_t got = ::read(w.fromFd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) {
        w.buf.append(chunk, size_t(got));
        for (size_t nl; (nl = w.buf.find('\n')) != std::string::npos;) {
          const std::string line = w.buf.substr(0, nl);
          w.buf.erase(0, nl + 1);
          if (w.task < 0) continue;
          std::string error;
          auto r = sim::RunResult::FromJson(json::parse(line, nullptr, false), error);
          const size_t i = size_t(w.task);
          w.task = -1;
          if (r) finish(i, std::move(*r));
          else finish(i, sim::RunResult{tasks[i].run, tasks[i].seed, "crashed", 0, 0, {}, 0, 0, {"bad result: " + error}});
          hand(w);
        }
        continue;
      }
      // The worker is gone: what it was playing crashed (or hung and was stopped).
      ::close(w.fromFd);
      w.fromFd = -1;
      if (w.toFd >= 0) ::close(w.toFd);
      w.toFd = -1;
      int status = 0;
      ::waitpid(w.pid, &status, 0);
      if (w.task >= 0) {
        const size_t i = size_t(w.task);
        std::string why = w.killed                ? "stopped after " + std::to_string(int(playTimeout)) + " s"
                          : WIFSIGNALED(status) ? std::string("signal ") + std::to_string(WTERMSIG(status)) + " (" +
                                                      strsignal(WTERMSIG(status)) + ")"
                                                : "exit status " + std::to_string(WEXITSTATUS(status));
        finish(i, sim::RunResult{tasks[i].run, tasks[i].seed, w.killed ? "hung" : "crashed", 0, 0, {}, 0, 0, {why}});
        w.task = -1;
      }
      if (next < tasks.size() && spawn(w)) hand(w);
    }
    if (playTimeout > 0)
      for (auto& w : workers)
        if (w.task >= 0 && !w.killed &&
            std::chrono::duration<double>(Clock::now() - w.started).count() > playTimeout) {
          ::kill(-w.pid, SIGKILL);
          ::kill(w.pid, SIGKILL);
          w.killed = true;
        }
    progress.Update(done);
  }
  for (auto& w : workers) {
    if (w.toFd >= 0) ::close(w.toFd);
    if (w.fromFd >= 0) ::close(w.fromFd);
    if (w.pid > 0) ::waitpid(w.pid, nullptr, 0);
  }
  progress.Done();
  std::fprintf(stderr, "%s: %zu plays in %.2f s (%.1f ms a play on each of %d workers)\n", who, tasks.size(),
                 progress.Seconds(), tasks.empty() ? 0.0 : 1000.0 * progress.Seconds() * n / double(tasks.size()), n);
  return results;
}

// The report as JSON: the header and summaries as they are, one line per play.
void DumpJson(const json& j, std::ostream& out) {
  out << "{\n";
  bool first = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Held back so that the levels come last, wherever their key falls in the object's order.
    if (it.key() == "levels") continue;
    out << (first ? "" : ",\n") << "  " << json(it.key()).dump() << ": " << it.value().dump();
    first = false;
  }
  out << (first ? "" : ",\n") << "  \"levels\": [";
  const json& levels = j["levels"];
  for (size_t i = 0; i < levels.size(); ++i) {
    const json& l = levels[i];
    // Writes these four fields by name, so a field added to a level in sim::ToJson has to be added
    // here too.
    out << (i ? "," : "") << "\n    {\"level\": " << l["level"].dump() << ", \"limitType\": " << l["limitType"].dump()
        << ",\n     \"summary\": " << l["summary"].dump() << ",\n     \"plays\": [";
    const json& plays = l["plays"];
    for (size_t k = 0; k < plays.size(); ++k) out << (k ? "," : "") << "\n      " << plays[k].dump();
    out << "]}";
  }
  out << "\n  ]\n}\n";
}

// Writes the report and, where wanted, the chart; returns the exit code, 0 or 2. Notes and errors
// go to stderr, which keeps them out of a report on standard output.
int Emit(const sim::Report& r, const SimOptions& so, std::ostream& out) {
  std::ofstream file;
  if (!so.out.empty()) {
    file.open(so.out, std::ios::binary);
    if (!file) {
      std::cerr << "sim: cannot write " << so.out << "\n";
      return 2;
    }
  }
  std::ostream& dst = so.out.empty() ? out : file;
  if (so.json) DumpJson(sim::ToJson(r), dst);
  else sim::WriteText(r, dst);
  dst.flush();
  // A report over all levels gets a chart unasked. Its name follows the report's, so
  // "a/report.json" gives "a/report.svg"; without a report file it goes to the current directory.
  if (r.header.all || !so.chart.empty()) {
    std::filesystem::path chart = so.chart;
    if (chart.empty()) chart = so.out.empty() ? std::filesystem::path("sim-winrate.svg")
                                              : std::filesystem::path(so.out).replace_extension(".svg");
    std::ofstream svg(chart, std::ios::binary);
    svg << sim::WinRateSvg(r);
    // One test after writing is enough for a failed open too, since the stream keeps its error
    // state.
    if (!svg) {
      std::cerr << "sim: cannot write " << chart.string() << "\n";
      return 2;
    }
    std::cerr << "sim: win rate chart written to " << chart.string() << "\n";
  }
  return 0;
}

// Call once per process: the spdlog factory registers the name "sim" and throws if it is taken.
// WorkerMain builds its logger directly and so avoids that.
void QuietLog(bool verbose) {
  spdlog::set_default_logger(spdlog::stderr_color_st("sim"));
  spdlog::set_level(verbose ? spdlog::level::debug : spdlog::level::warn);
}

}  // namespace

int RunSim(const CommonOptions& o, const SimOptions& so, std::ostream& out) {
  QuietLog(o.verbose);
  sim::ReportHeader h;
  h.policy = so.policy;
  h.width = so.width;
  h.maxTries = so.maxTries;
  // Seed 0 stands for none given and becomes 1.
  h.seed = o.seed ? o.seed : 1;
  h.runs = so.runs;
  h.all = so.all;
  const int level = so.level ? so.level : o.level;
  // Equal sides mean both were given or neither was, and one test refuses the two cases.
  if (so.all == (level > 0)) {
    std::cerr << "sim: give either --level N or --all\n";
    return 2;
  }
  if (!Policy::Make(so.policy, 1)) {
    std::cerr << "sim: --policy must be one of " << Policy::kNames << "\n";
    return 2;
  }
  if (!so.shard.empty()) {
    int i = 0, n = 0;
    char rest = 0;
    // The extra %c catches trailing text: "2/4" fills two values, while "2/4x" fills three and is
    // refused.
    if (std::sscanf(so.shard.c_str(), "%d/%d%c", &i, &n, &rest) != 2 || n < 1 || i < 1 || i > n) {
      std::cerr << "sim: --shard must be I/N with 1 <= I <= N (part I of N)\n";
      return 2;
    }
    h.shardIndex = i;
    h.shardCount = n;
  }
  const int jobs = so.jobs > 0 ? so.jobs : int(std::max(1u, std::thread::hardware_concurrency()));

  std::vector<int> levels;
  if (so.all)
    for (int n = 1, last = Quillet::Scripts::Level::LoadingManager::GetLastLevelNum(); n <= last; ++n) levels.push_back(n);
  else levels.push_back(level);
  if (levels.empty()) {
    std::cerr << "sim: the content has no levels\n";
    return 2;
  }
  sim::Report report;
  report.header = h;
  // Loads each level once before any worker starts, to get its limit type and to stop early on a
  // bad one. The plays load their own copies.
  for (int n : levels) {
    platform::ContentErrors errs;
    auto stored = Quillet::Scripts::System::ScriptableLevelManager::LoadLevel(n, &errs);
    if (!stored) {
      for (const auto& e : errs.all()) std::cerr << "sim: " << e.ToString() << "\n";
      std::cerr << "sim: level " << n << " cannot be read\n";
      return 2;
    }
    report.levels.push_back({n, std::string(Quillet::Scripts::ToString(stored->limitType)), {}});
  }

  const auto [from, to] = sim::ShardRange(h.runs, h.shardIndex, h.shardCount);
  std::vector<Task> tasks;
  // The seed comes from the run's number in the whole request, not from its place in this part, so
  // a part plays the same seeds as an undivided run would.
  for (size_t li = 0; li < levels.size(); ++li)
    for (int k = from; k < to; ++k) tasks.push_back({int(li), levels[li], k, sim::RunSeed(h.seed, k)});
  auto results = PlayAll(tasks, h, jobs, so.playTimeout, o.verbose);
  if (results.size() != tasks.size()) return 2;
  // Tasks were listed level by level with rising run numbers, so the runs land in the order Merge
  // checks for.
  for (size_t i = 0; i < tasks.size(); ++i) report.levels[size_t(tasks[i].levelIndex)].runs.push_back(std::move(results[i]));
  return Emit(report, so, out);
}

// The same plays as RunSim for callers that want bare results: no parts, no limit type and no
// report. If PlayAll fails the list is empty.
std::vector<sim::LevelRuns> PlayLevels(const std::vector<int>& levels, const sim::ReportHeader& h, int jobs,
                                       double playTimeout, bool verbose, const char* who) {
  std::vector<sim::LevelRuns> out;
  std::vector<Task> tasks;
  for (size_t li = 0; li < levels.size(); ++li) {
    out.push_back({levels[li], "", {}});
    for (int k = 0; k < h.runs; ++k) tasks.push_back({int(li), levels[li], k, sim::RunSeed(h.seed, k)});
  }
  auto results = PlayAll(tasks, h, jobs, playTimeout, verbose, who);
  if (results.size() != tasks.size()) return {};
  for (size_t i = 0; i < tasks.size(); ++i) out[size_t(tasks[i].levelIndex)].runs.push_back(std::move(results[i]));
  return out;
}

int RunSimMerge(const CommonOptions& o, const SimOptions& so, std::ostream& out) {
  QuietLog(o.verbose);
  std::vector<sim::Report> parts;
  for (const auto& f : so.mergeFiles) {
    std::ifstream in(f, std::ios::binary);
    // A file that cannot be opened parses as empty input, so it too ends in the "not JSON" message
    // set below.
    const json j = json::parse(in, nullptr, false);
    std::string error = "not JSON";
    auto r = j.is_discarded() ? std::nullopt : sim::FromJson(j, error);
    if (!r) {
      std::cerr << "sim merge: " << f << ": " << error << "\n";
      return 2;
    }
    parts.push_back(std::move(*r));
  }
  std::string error;
  auto merged = sim::Merge(parts, error);
  if (!merged) {
    std::cerr << "sim merge: " << error << "\n";
    return 2;
  }
  return Emit(*merged, so, out);
}

}  // namespace glimmerdale::app
