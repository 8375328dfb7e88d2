// The editor's Prove runs the solver's search in the page, on one thread: its throughput there
// against the native build's, side by side on the same level. Both sides report the solver's
// own count and clock (`bankshot solve`'s "N candidates in S s"), so neither counts its
// start-up, and both run one thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include "leveltools/level_run.h"
#include "leveltools/solve.h"

namespace {

const std::string kContent = BANKSHOT_CONTENT_DIR;
const char* kLevel = "TestMulti";

void BM_SearchNative(benchmark::State& state) {
  lt::LevelRef ref;
  std::string err;
  if (!lt::ResolveLevel(kLevel, kContent, &ref, &err)) return state.SkipWithError(err.c_str());
  double candidates = 0, seconds = 0;
  for (auto _ : state) {
    lt::SolveOptions o;
    o.jobs = 1;
    const lt::SolveResult r = lt::Solve(kContent, ref, o);
    candidates += r.candidates;
    seconds += r.seconds;
  }
  state.counters["candidates_per_second"] = candidates / seconds;
}

// The browser build's solver under node (the same em++ build as the page's, V8's WebAssembly).
void BM_SearchBrowserBuild(benchmark::State& state) {
  const char* env = std::getenv("BANKSHOT_NODE_SIM");
  const std::string sim = env ? env : std::string(BANKSHOT_SOURCE_DIR) + "/build-web/bankshot_node_sim.js";
  if (FILE* f = std::fopen(sim.c_str(), "r")) std::fclose(f);
  else return state.SkipWithError(("no browser build at " + sim + " (scripts/same-dumps.sh builds it)").c_str());
  double candidates = 0, seconds = 0;
  for (auto _ : state) {
    const std::string cmd = "node --no-experimental-fetch " + sim + " solve " + kLevel +
                            " --jobs 1 --out /dev/null 2>&1 >/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return state.SkipWithError("cannot run node");
    char line[512];
    long n = 0;
    double s = 0;
    while (std::fgets(line, sizeof line, p)) {
      const char* at = std::strstr(line, "shot(s); ");
      if (at) std::sscanf(at, "shot(s); %ld candidates in %lf s", &n, &s);
    }
    ::pclose(p);
    if (n <= 0 || s <= 0) return state.SkipWithError("the browser build's solve said no count");
    candidates += n;
    seconds += s;
  }
  state.counters["candidates_per_second"] = candidates / seconds;
}

BENCHMARK(BM_SearchNative)->Unit(benchmark::kSecond)->Iterations(5);
BENCHMARK(BM_SearchBrowserBuild)->Unit(benchmark::kSecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
