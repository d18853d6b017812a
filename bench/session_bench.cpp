// A long session on one level: 2,000 moves on a 9 x 9 field (or as many as asked, on a
// field of the size asked), made as a player makes them. Prints, per 200 moves, the CPU
// time per move and the resident memory at the end of the block, then the last block
// against the first. Usage: session_bench [moves] [field size]
#include "BenchWorld.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int moves = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int size = argc > 2 ? std::atoi(argv[2]) : 9;
  constexpr int kBlock = 200;
  bench::Prepare();
  bench::World w(bench::EndlessLevel(bench::SquareField(size), moves + 10));
  std::printf("%d moves on a %d x %d field\n%8s %12s %10s %9s\n", moves, size, size, "moves", "ms/move", "RSS MB",
              "objects");
  double first = 0, firstRss = 0, last = 0, lastRss = 0;
  int made = 0;
  while (made < moves) {
    const double t0 = CpuSeconds();
    int n = 0;
    while (n < kBlock && made < moves && w.PlayMove()) ++n, ++made;
    if (n == 0) break;
    const double ms = (CpuSeconds() - t0) * 1000.0 / n;
    const double rss = ResidentMB();
    std::printf("%8d %12.3f %10.1f %9zu\n", made, ms, rss, w.engine.scene().objectCount());
    std::fflush(stdout);
    if (made <= kBlock) first = ms, firstRss = rss;
    last = ms, lastRss = rss;
  }
  if (made < moves) std::printf("stopped after %d moves\n", made);
  std::printf("last block / first block: CPU per move %.2f, resident memory %.2f\n", last / first, lastRss / firstRss);
  return 0;
}
