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

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/register_game.h"
#include "app/game_art.h"
#include "platform/data/register_platform.h"
#include "platform/host/window/window_host.h"
#include "platform/render/gl/draw_list.h"
#include "platform/render/gl/gl_renderer.h"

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

// A whole process: `bankshot play --screenshot` at a small size, from exec to exit, so
// loading the program and writing the picture are in it too.
void BM_ProcessToFirstFrame(benchmark::State& state) {
  const std::string cmd = std::string(BANKSHOT_BINARY) +
                          " play --scene TestPatrol --size 320x180 --after 0 --screenshot " +
                          TempPath("bankshot-bench-first.png") + " >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("bankshot play failed (no display?)");
      return;
    }
}
BENCHMARK(BM_ProcessToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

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
