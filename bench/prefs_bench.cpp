// Preference store: what a durable write costs, and that cached reads cost next to nothing.
#include "platform/PlayerPrefs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct BenchFile {
  std::filesystem::path dir;
  BenchFile() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "gd-prefs-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir = tmpl;
  }
  ~BenchFile() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path file() const { return dir / "prefs.db"; }
};

// One SetInt: its own transaction, synced to disk before it returns.
void BM_SetIntDurable(benchmark::State& state) {
  BenchFile f;
  auto s = platform::PrefsStore::Open(f.file());
  int v = 0;
  for (auto _ : state) s->SetInt("Gems", ++v);  // a new value each time: no write is skipped
  if (s->lastWriteFailed()) state.SkipWithError("write failed");
}
BENCHMARK(BM_SetIntDurable)->Unit(benchmark::kMicrosecond);

// A cloud load's worth of writes (state.range(0) keys) in one transaction.
void BM_SetIntTransaction(benchmark::State& state) {
  BenchFile f;
  auto s = platform::PrefsStore::Open(f.file());
  std::vector<std::string> keys;
  for (int i = 0; i < state.range(0); ++i) keys.push_back("Level." + std::to_string(i) + ".StarsCount");
  int v = 0;
  for (auto _ : state) {
    platform::PrefsStore::Transaction t(*s);
    ++v;
    for (const auto& k : keys) s->SetInt(k, v);
    t.Commit();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetIntTransaction)->Arg(100)->Unit(benchmark::kMicrosecond);

// GetInt from the in-memory copy, with a store of a few hundred keys as the game has.
void BM_GetIntCached(benchmark::State& state) {
  BenchFile f;
  auto s = platform::PrefsStore::Open(f.file());
  {
    platform::PrefsStore::Transaction t(*s);
    for (int i = 0; i < 300; ++i) s->SetInt("Score" + std::to_string(i), i);
    s->SetInt("Gems", 42);
    t.Commit();
  }
  for (auto _ : state) benchmark::DoNotOptimize(s->GetInt("Gems"));
}
BENCHMARK(BM_GetIntCached);

}  // namespace

BENCHMARK_MAIN();
