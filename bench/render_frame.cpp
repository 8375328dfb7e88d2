// The window's cost: a frame of the busiest test level (update plus draw submission) at
// 1280 x 720, the draw calls it takes, and the time from start to the first drawn frame.
// Needs a display (xvfb-run -a when there is none).
//
// An X server resets when its last client leaves, and a busy one refuses connections while it
// does: a session opened right after the one before closed failed with "Failed to open display"
// now and then, on a server of its own as much as on a shared one. So the program holds one
// connection of its own for the whole run.
#include <benchmark/benchmark.h>

#ifdef BANKSHOT_HAS_WINDOW
#include <GLES2/gl2.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/register_game.h"
#include "app/game_art.h"
#include "platform/data/register_platform.h"
#include "platform/host/window/window_host.h"
#include "platform/render/gl/draw_list.h"
#include "platform/render/gl/gl_renderer.h"

extern "C" char** environ;

namespace {

void RegisterAll(bs::Registry& reg) {
  bs::RegisterPlatformComponents(reg);
  RegisterGameComponents(reg);
}

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// Six patrolling enemies with the player aiming (laser on) the whole time.
std::unique_ptr<bs::WindowSession> OpenBusyLevel(benchmark::State& state,
                                                 const char* scene = "TestPatrol") {
  const std::string script = TempPath("bankshot-bench-aim.json");
  std::ofstream(script) << R"({"events": [{"t": 0.05, "type": "down", "world": [3, 2]}]})";
  bs::PlayOptions o;
  o.scene = scene;
  o.input = script;
  o.width = 1280;
  o.height = 720;
  auto s = std::make_unique<bs::WindowSession>(o, BANKSHOT_CONTENT_DIR, RegisterAll, bs::GameArtMakers());
  std::string error;
  if (!s->Open(&error, false)) {
    state.SkipWithError(("no window: " + error).c_str());
    return nullptr;
  }
  return s;
}

// A child process from exec to exit, run directly (no shell): its wall time and peak RSS.
struct Child {
  double ms = 0;
  double peakMb = 0;
  bool ok = false;
};

Child RunChild(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  Child c;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) == pid) {
      c.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      c.peakMb = static_cast<double>(ru.ru_maxrss) / 1024.0;
      c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  }
  posix_spawn_file_actions_destroy(&fa);
  return c;
}

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The bare window's figures, for the rows after it: at the start-up run's size, and at the
// size a level is played at for memory.
double bareMs = 0, bareMb = 0, bareLargeMs = 0, bareLargeMb = 0, quadMs = 0, quadMb = 0;

// A child's peak RSS as the kernel reports it is at least what this process held when the
// child started (the child begins in this process's memory until it execs), so these run
// first, while this process is small, and a reading no larger than this process's own is
// refused.
void RunProcesses(benchmark::State& state, const std::vector<std::string>& args, double* ms,
                  double* mb) {
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  const double selfMb = static_cast<double>(self.ru_maxrss) / 1024.0;
  std::vector<double> times, peaks;
  for (auto _ : state) {
    const Child c = RunChild(args);
    if (!c.ok) {
      state.SkipWithError((args[0] + " failed (no display?)").c_str());
      return;
    }
    times.push_back(c.ms);
    peaks.push_back(c.peakMb);
    state.SetIterationTime(c.ms / 1000.0);
  }
  *ms = MedianOf(times);
  *mb = MedianOf(peaks);
  if (*mb <= selfMb) {
    state.SkipWithError("the children's peak memory reads this process's: run it first");
    *mb = 0;
    return;
  }
  state.counters["median_ms"] = *ms;
  state.counters["peak_rss_mb"] = *mb;
}

// The anchor: a bare GLFW window's process from exec to its first frame shown and exit.
void BM_BareWindowToFirstFrame(benchmark::State& state) {
  RunProcesses(state, {BANKSHOT_BARE_WINDOW}, &bareMs, &bareMb);
}
BENCHMARK(BM_BareWindowToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_BareWindowAt1280x720(benchmark::State& state) {
  RunProcesses(state, {BANKSHOT_BARE_WINDOW, "1280", "720"}, &bareLargeMs, &bareLargeMb);
}
BENCHMARK(BM_BareWindowAt1280x720)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Beside it, not instead of it: the same window drawing one textured quad through a shader
// of its own, so that what a software rasteriser holds for any textured drawing is seen apart
// from the game's own (`over_bare_mb`).
void BM_TexturedQuadWindowAt1280x720(benchmark::State& state) {
  RunProcesses(state, {BANKSHOT_BARE_WINDOW, "1280", "720", "quad"}, &quadMs, &quadMb);
  if (bareLargeMb > 0) state.counters["over_bare_mb"] = quadMb - bareLargeMb;
}
BENCHMARK(BM_TexturedQuadWindowAt1280x720)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// `bankshot play` from exec to its first frame (the loader's, as a player starts it), written
// as a small screenshot, and exit; `vs_bare` is its median over the bare window's (goal 1.3
// on one core: taskset -c N, LP_NUM_THREADS=1).
void BM_ProcessToFirstFrame(benchmark::State& state) {
  double ms = 0, mb = 0;
  RunProcesses(state,
               {BANKSHOT_BINARY, "play", "--scene", "Loader", "--size", "320x180", "--after", "0",
                "--screenshot", TempPath("bankshot-bench-first.png"), "--data-dir",
                TempPath("bankshot-bench-data")},
               &ms, &mb);
  if (bareMs > 0) state.counters["vs_bare"] = ms / bareMs;
}
BENCHMARK(BM_ProcessToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// Peak RSS of a process that plays a level for 3 s at 1280x720: `over_bare_mb` is what it
// holds beyond the bare window of that size (goal 25 MB).
void BM_LevelPeakMemory(benchmark::State& state) {
  const std::string scene = state.range(0) == 0 ? "Level80" : "Level45";
  double ms = 0, mb = 0;
  RunProcesses(state,
               {BANKSHOT_BINARY, "play", "--scene", scene, "--size", "1280x720", "--after", "3",
                "--screenshot", TempPath("bankshot-bench-level.png"), "--data-dir",
                TempPath("bankshot-bench-data")},
               &ms, &mb);
  if (bareLargeMb > 0) state.counters["over_bare_mb"] = mb - bareLargeMb;
  if (quadMb > 0) state.counters["over_quad_mb"] = mb - quadMb;
  state.SetLabel(scene);
}
BENCHMARK(BM_LevelPeakMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The fill anchor: one full-screen quad of a floor's texture, drawn and finished, in the same
// window; what a frame that fills the screen once costs the rasteriser at the least.
double calibrationMs = 0;

void BM_CalibrationQuad(benchmark::State& state) {
  auto s = OpenBusyLevel(state);
  if (!s) return;
  bs::gl::DrawList quad;
  const bs::AtlasRegion* r = s->atlas().Find("floor1");
  quad.AddRect({0.f, 0.f, 1280.f, 720.f}, {r->u0, r->v1}, {r->u1, r->v0}, {1.f, 1.f, 1.f, 1.f});
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    s->renderer()->Draw(quad, 1280, 720);
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  calibrationMs = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["median_ms"] = calibrationMs;
}
BENCHMARK(BM_CalibrationQuad)->Unit(benchmark::kMillisecond)->UseRealTime();

// A level's whole frame as the rasteriser pays for it: the step, the draw and its finish,
// against the calibration quad above (`vs_calibration`; goal at most 2 on one core of
// llvmpipe: LP_NUM_THREADS=1 taskset -c N).
void BM_LevelFrameFilled(benchmark::State& state) {
  auto s = OpenBusyLevel(state, "Level80");
  if (!s) return;
  std::vector<double> ms;
  double screens = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    s->Step(0);
    s->Draw();
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    screens += s->lastScreens();
  }
  std::sort(ms.begin(), ms.end());
  const double med = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["median_ms"] = med;
  state.counters["screens"] = screens / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  if (calibrationMs > 0) state.counters["vs_calibration"] = med / calibrationMs;
}
BENCHMARK(BM_LevelFrameFilled)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LevelFrame(benchmark::State& state) {
  auto s = OpenBusyLevel(state);
  if (!s) return;
  int frames = 0;
  double calls = 0, quads = 0, screens = 0;
  for (auto _ : state) {
    s->Step(0);
    s->Draw();
    state.PauseTiming();
    calls += s->lastDrawCalls();
    quads += static_cast<double>(s->lastQuadsDrawn());
    screens += s->lastScreens();
    glFinish();  // the rasterizer's own time is not the game's
    // Every 10 s of game time the level starts again, so it stays as busy as it begins.
    if (++frames % 600 == 0) {
      std::string error;
      if (!s->host().LoadScene("TestPatrol", &error)) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
    state.ResumeTiming();
  }
  state.counters["draw_calls"] = calls / state.iterations();
  state.counters["quads"] = quads / state.iterations();
  state.counters["screens"] = screens / state.iterations();
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// In this process: window, art, renderer, content, sound and the first scene, up to the
// first frame on screen.
void BM_OpenToFirstFrame(benchmark::State& state) {
  std::unique_ptr<bs::WindowSession> last;
  for (auto _ : state) {
    state.PauseTiming();  // a session's teardown waits for the music being built
    last.reset();
    state.ResumeTiming();
    bs::PlayOptions o;
    o.scene = "TestPatrol";
    o.dataDir = TempPath("bankshot-bench-data");
    o.haveDataDir = true;
    auto s = std::make_unique<bs::WindowSession>(o, BANKSHOT_CONTENT_DIR, RegisterAll, bs::GameArtMakers());
    std::string error;
    if (!s->Open(&error, false)) {
      state.SkipWithError(("no window: " + error).c_str());
      return;
    }
    s->Step(1.0 / 60);
    s->Draw();
    glFinish();
    last = std::move(s);
  }
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef BANKSHOT_HAS_WINDOW
  // Kept open until the end, so the server never sees its last client go between sessions.
  Display* keep = XOpenDisplay(nullptr);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef BANKSHOT_HAS_WINDOW
  if (keep) XCloseDisplay(keep);
#endif
  return 0;
}
