// The level tools' speed: candidate shots the solver decides per second, on 1 thread up to
// every core, and the time `bankshot check` takes per level on two threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

#include "leveltools/check.h"
#include "leveltools/level_run.h"
#include "leveltools/parallel.h"
#include "leveltools/solution.h"

namespace {

const std::string kContent = BANKSHOT_CONTENT_DIR;

lt::LevelRef Level(const std::string& name) {
  lt::LevelRef r;
  std::string err;
  if (!lt::ResolveLevel(name, kContent, &r, &err)) std::abort();
  return r;
}

// Single shots fanned round the player, each simulated from the scene's start until its
// outcome is decided.
std::vector<lt::Shot> Fan(int n) {
  std::vector<lt::Shot> shots(n);
  for (int i = 0; i < n; ++i) {
    const double a = -180.0 + 360.0 * (i + 0.5) / n;
    shots[i].down = 0.1;
    shots[i].up = 0.2;
    shots[i].aim = {static_cast<float>(-8.5 + 3 * std::cos(a * M_PI / 180)),
                    static_cast<float>(-4.5 + 3 * std::sin(a * M_PI / 180))};
  }
  return shots;
}

// One batch for every thread count, so each compares the same work: a batch of 8 a thread
// changed its candidates with the threads, and its last few shots left most threads idle,
// where the solver's own batches (one a shot searched) hold thousands.
constexpr int kBatch = 480;

std::map<std::string, double> gSingleThreadRate;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}
std::mutex gRateMutex;

// Candidates decided per second on `threads` threads, on the busiest test level; `scaling` is
// that rate over the one-thread rate, `scaling_per_core` the scaling divided by the threads.
void BM_SolverThroughput(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const lt::LevelRef level = Level("TestPatrol");
  const std::vector<lt::Shot> fan = Fan(kBatch);
  long decided = 0;
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ProcessCpuSeconds();
    lt::ParallelFor(fan.size(), threads, [&](size_t i) {
      lt::RunSpec s;
      s.events = lt::EventsForShots({fan[i]});
      s.maxSeconds = 10;
      benchmark::DoNotOptimize(lt::RunLevel(kContent, level, s).outcome);
    });
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += ProcessCpuSeconds() - c0;
    decided += static_cast<long>(fan.size());
  }
  const double rate = decided / seconds;
  // Per second of CPU the threads got: on a busy machine the wall-clock scaling is the
  // machine's, this one is the tool's own (1 means no cost of running side by side).
  const double perCpu = decided / cpu;
  state.counters["candidates_per_cpu_second"] = perCpu;
  state.counters["candidates_per_second"] = rate;
  state.counters["per_thread"] = rate / threads;
  std::lock_guard<std::mutex> lock(gRateMutex);
  if (threads == 1) gSingleThreadRate["patrol"] = rate, gSingleThreadRate["cpu"] = perCpu;
  if (gSingleThreadRate.count("patrol")) {
    const double scaling = rate / gSingleThreadRate["patrol"];
    state.counters["scaling"] = scaling;
    state.counters["scaling_per_core"] = scaling / threads;
    state.counters["cpu_efficiency"] = perCpu / gSingleThreadRate["cpu"];
  }
}

// Under `taskset -c 0-3` that is 4, so scaling can be measured on a fixed set of cores of a
// shared machine.
void ThreadCounts(benchmark::internal::Benchmark* b) {
  const int cores = lt::DefaultJobs();
  for (int t = 1; t < cores; t *= 2) b->Arg(t);
  b->Arg(cores);
}
BENCHMARK(BM_SolverThroughput)
    ->Apply(ThreadCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

// `bankshot check` of every level with a stored solution, a level per thread on two threads;
// `projected_80_levels_s` is the time 80 such levels would take.
void BM_CheckAllLevels(benchmark::State& state) {
  const std::vector<lt::LevelRef> levels = lt::LevelsWithSolutions(kContent);
  lt::CheckOptions o;
  o.jobs = 1;
  double seconds = 0;
  long checked = 0;
  std::atomic<long> failed{0};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    lt::ParallelFor(levels.size(), 2, [&](size_t i) {
      failed += lt::CheckLevel(kContent, levels[i], o).problems.empty() ? 0 : 1;
    });
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    checked += static_cast<long>(levels.size());
  }
  state.counters["levels"] = static_cast<double>(levels.size());
  state.counters["seconds_per_level"] = seconds / checked;
  state.counters["projected_80_levels_s"] = 80 * seconds / checked;
  state.counters["failed"] = static_cast<double>(failed.load());
}
BENCHMARK(BM_CheckAllLevels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
