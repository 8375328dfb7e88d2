// Start-up and memory of the window beside a bare one, in one run: exec to the first frame
// shown (`bankshot play --quit-after 0` against bench_first_frame_window, which makes a GL ES 2
// context and shows one cleared frame), and the peak resident memory of a level played with
// its sound for a few seconds against the bare window's. The two programs run in turn within
// every iteration, so a machine's load falls on both alike. Goals: first frame at most 1.3x the
// bare window's, a level's peak at most 25 MB over it, both on one core:
//
//   LP_NUM_THREADS=1 ALSOFT_DRIVERS=null taskset -c 0 build/bench_window_start
//
// under an X server (xvfb-run -a -s "-screen 0 1280x720x24" when there is none).
#include <benchmark/benchmark.h>

#include <cstdio>

#if defined(BANKSHOT_BINARY) && defined(BANKSHOT_ANCHOR)
#include <X11/Xlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  bool ok = false;
  double firstFrameMs = 0;  // exec to the line the program prints when its frame is shown
  double peakMb = 0;        // the process's peak resident set
};

// Runs a program to its end, its output read through a pipe so the moment it says its first
// frame is up is seen as it happens.
Run Spawn(std::vector<std::string> args) {
  Run r;
  int out[2];
  if (pipe(out) != 0) return r;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return r;
  }
  std::string text;
  char buf[256];
  bool seen = false;
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
    text.append(buf, static_cast<size_t>(n));
    if (!seen && text.find("first frame shown") != std::string::npos) {
      seen = true;
      r.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
  }
  close(out[0]);
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid) return r;
  r.peakMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  r.ok = seen && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string DataDir() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/bankshot-bench-start-" +
         std::to_string(getpid());
}

std::vector<std::string> Anchor() { return {BANKSHOT_ANCHOR, "1280x720"}; }

// BANKSHOT_BENCH_BINARY measures another build's game against the same anchor.
std::string Binary() {
  const char* other = std::getenv("BANKSHOT_BENCH_BINARY");
  return other && *other ? other : BANKSHOT_BINARY;
}

std::vector<std::string> Game(const std::string& scene, const std::string& seconds) {
  std::vector<std::string> a = {Binary(),       "play",  "--size",     "1280x720",
                                "--quit-after", seconds, "--data-dir", DataDir()};
  if (!scene.empty()) a.insert(a.begin() + 2, {"--scene", scene});
  return a;
}

// Both programs, in turns that swap which goes first, so neither always meets a warm cache.
bool Pairs(benchmark::State& state, const std::vector<std::string>& game, std::vector<Run>* bare,
           std::vector<Run>* ours) {
  int i = 0;
  for (auto _ : state) {
    const bool bareFirst = i++ % 2 == 0;
    Run a = bareFirst ? Spawn(Anchor()) : Spawn(game);
    Run b = bareFirst ? Spawn(game) : Spawn(Anchor());
    if (!bareFirst) std::swap(a, b);
    if (!a.ok || !b.ok) {
      state.SkipWithError(!a.ok ? "the bare window did not show a frame (no display?)"
                                : "bankshot play did not show a frame and quit cleanly");
      return false;
    }
    bare->push_back(a);
    ours->push_back(b);
    state.SetIterationTime(b.firstFrameMs / 1000.0);
  }
  return true;
}

std::vector<double> Field(const std::vector<Run>& runs, double Run::*f) {
  std::vector<double> v;
  for (const Run& r : runs) v.push_back(r.*f);
  return v;
}

// Exec to the first frame shown: the loader, as a player starts the game.
void BM_FirstFrameVsBareWindow(benchmark::State& state) {
  std::vector<Run> bare, ours;
  if (!Pairs(state, Game("", "0"), &bare, &ours)) return;
  const double b = Median(Field(bare, &Run::firstFrameMs));
  const double g = Median(Field(ours, &Run::firstFrameMs));
  state.counters["bare_ms"] = b;
  state.counters["bankshot_ms"] = g;
  state.counters["vs_bare"] = b > 0 ? g / b : 0;
}
BENCHMARK(BM_FirstFrameVsBareWindow)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// A level played live for 3 s with its sound (enemies patrolling and shooting), its peak
// resident memory against the bare window's.
void BM_LevelPeakMemoryVsBareWindow(benchmark::State& state) {
  static const char* kLevels[] = {"Level1", "Level45", "Level80"};
  const char* level = kLevels[state.range(0)];
  std::vector<Run> bare, ours;
  if (!Pairs(state, Game(level, "3"), &bare, &ours)) return;
  const double b = Median(Field(bare, &Run::peakMb));
  const double g = Median(Field(ours, &Run::peakMb));
  state.counters["bare_mb"] = b;
  state.counters["bankshot_mb"] = g;
  state.counters["over_bare_mb"] = g - b;
  // Not the anchor: what the GL alone holds for a window that draws one textured quad.
  const Run quad = Spawn({BANKSHOT_ANCHOR, "1280x720", "--textured"});
  if (quad.ok) state.counters["textured_quad_over_bare_mb"] = quad.peakMb - b;
  state.SetLabel(level);
}
BENCHMARK(BM_LevelPeakMemoryVsBareWindow)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  // An X server resets when its last client leaves; one connection held for the run keeps
  // the children from meeting a server in the middle of a reset.
  Display* keep = XOpenDisplay(nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (keep) XCloseDisplay(keep);
  std::system(("rm -rf " + DataDir()).c_str());
  return 0;
}
#else
int main() {
  std::puts("bench_window_start: built without the window");
  return 0;
}
#endif
