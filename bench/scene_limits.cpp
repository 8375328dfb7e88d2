// A level at the scene reader's limits, stepped headless: the real frame (player, HUD,
// controllers, destroyers) and as many of one kind of thing as the limits let in. One frame
// is one physics step, so `frames_per_second` is what one core gives; a frame needs 30.
//
//   enemies_spread: enemies, the dearest thing a level places (a kinematic body and
//                   trigger, an eye that casts a ray every step, an animator, a gun), on a
//                   grid over the arena, every other one patrolling to its neighbour;
//   enemies_piled:  the same on one point, every trigger overlapping every other;
//   boxes_piled:    dynamic boxes on one point, every pair in contact;
//   triggers_piled: moving kinematic triggers on one point, every pair overlapping.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/register_game.h"
#include "platform/data/register_platform.h"
#include "platform/data/scene_loader.h"
#include "platform/host/headless_host.h"

namespace {

constexpr int kFramesPerVisit = 500;  // 10 s of play, then the level starts over

enum class Layout { EnemiesSpread, EnemiesPiled, BoxesPiled, TriggersPiled };

std::string Enemy(int i, int count, bool spread, std::string* overrides) {
  const int cols = 24;
  const std::string name = "E" + std::to_string(i);
  float x = 0.f, y = 0.f;
  if (spread) {
    x = -8.f + 16.f * static_cast<float>(i % cols) / (cols - 1);
    y = -4.f + 8.f * static_cast<float>((i / cols) % 12) / 11.f;
  }
  const bool walks = i % 2 == 0 && i + 1 < count;
  const std::string to = walks ? "E" + std::to_string(i + 1) : name;
  *overrides += ",\n\"" + name + "#Enemy\": {\"speed\": " + (walks ? "1" : "0") +
                ", \"puntoA\": \"" + name + "\", \"puntoB\": \"" + to + "\"}";
  return "{\"name\": \"" + name + "\", \"template\": \"Enemy\", \"position\": [" +
         std::to_string(x) + ", " + std::to_string(y) + "]}";
}

std::string Box(int i, bool trigger) {
  const char* body = trigger ? R"({"type": "Rigidbody", "bodyType": "kinematic"})"
                             : R"({"type": "Rigidbody", "bodyType": "dynamic"})";
  const char* box = trigger ? R"({"type": "BoxCollider", "size": [1, 1], "isTrigger": true})"
                            : R"({"type": "BoxCollider", "size": [1, 1]})";
  // Turning, so that every trigger moves every step.
  const char* turn = trigger ? R"(, {"type": "RotarObjecto", "speed": 90})" : "";
  return "{\"name\": \"B" + std::to_string(i) + "\", \"position\": [0, 2], \"components\": [" +
         body + ", " + box + turn + "]}";
}

std::string LevelText(int count, Layout layout) {
  std::string objects, overrides;
  for (int i = 0; i < count; ++i) {
    objects += i ? ",\n" : "";
    switch (layout) {
      case Layout::EnemiesSpread:
        objects += Enemy(i, count, true, &overrides);
        break;
      case Layout::EnemiesPiled:
        objects += Enemy(i, count, false, &overrides);
        break;
      case Layout::BoxesPiled:
        objects += Box(i, false);
        break;
      case Layout::TriggersPiled:
        objects += Box(i, true);
        break;
    }
  }
  return R"({"frame": "frames/level.json", "templates": ["templates/enemy.json"],
    "overrides": {"Level#LevelControl": {"muertesEnemigasParaPasarNivel": )" +
         std::to_string(count) + "}" + overrides + "},\n\"objects\": [" + objects + "]}";
}

void Register(bs::Registry& r) {
  bs::RegisterPlatformComponents(r);
  RegisterGameComponents(r);
}

bs::HeadlessOptions Options() {
  bs::HeadlessOptions o;
  o.contentDir = BANKSHOT_CONTENT_DIR;
  o.seed = 1;
  o.frameDt = 0.02f;
  o.network = "local";
  o.sdkThreads = false;
  return o;
}

// A level file of its own, removed with this.
struct LevelFile {
  std::string path;
  explicit LevelFile(const std::string& text) {
    char name[] = "/tmp/bankshot-bench-limit-XXXXXX.json";
    const int fd = ::mkstemps(name, 5);
    if (fd < 0) return;
    ::close(fd);
    path = name;
    std::ofstream(path) << text;
  }
  ~LevelFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
};

bool Loads(bs::HeadlessHost& host, int count, Layout layout, std::string* error) {
  LevelFile file(LevelText(count, layout));
  return host.LoadScene(file.path, error);
}

// The most the reader takes: found by asking it, so the figure follows the limits.
int MostAtTheLimit(Layout layout) {
  static int found[4] = {-1, -1, -1, -1};
  int& n = found[static_cast<int>(layout)];
  if (n >= 0) return n;
  bs::HeadlessHost host(Options(), Register);
  std::string error;
  if (!host.LoadContent(&error)) return n = 0;
  int lo = 0, hi = bs::kMaxSceneObjects;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (Loads(host, mid, layout, &error)) {
      lo = mid;
      host.RunFrame();
    } else {
      hi = mid - 1;
    }
  }
  return n = lo;
}

void BM_SceneAtTheLimits(benchmark::State& state, Layout layout) {
  const int placed = MostAtTheLimit(layout);
  LevelFile file(LevelText(placed, layout));
  bs::HeadlessHost host(Options(), Register);
  std::string error;
  if (!host.LoadContent(&error) || !host.LoadScene(file.path, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  host.RunFrame();
  // One more is refused: the count is the most a scene may hold.
  bs::HeadlessHost other(Options(), Register);
  std::string refused;
  if (!other.LoadContent(&refused) || Loads(other, placed + 1, layout, &refused)) {
    state.SkipWithError("a scene past the limits loaded");
    return;
  }
  const size_t objects = host.world().objects().size();
  int frame = 0;
  for (auto _ : state) {
    if (++frame % kFramesPerVisit == 0) {
      state.PauseTiming();
      host.LoadScene(file.path, &error);
      host.RunFrame();
      state.ResumeTiming();
    }
    host.RunFrame();
  }
  state.counters["placed"] = placed;
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The load and the first frame of that level, where every trigger's first overlaps are found.
void BM_SceneAtTheLimitsLoads(benchmark::State& state, Layout layout) {
  const int placed = MostAtTheLimit(layout);
  LevelFile file(LevelText(placed, layout));
  bs::HeadlessHost host(Options(), Register);
  std::string error;
  if (!host.LoadContent(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    if (!host.LoadScene(file.path, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    host.RunFrame();
  }
  state.counters["placed"] = placed;
}

BENCHMARK_CAPTURE(BM_SceneAtTheLimits, enemies_spread, Layout::EnemiesSpread)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneAtTheLimits, enemies_piled, Layout::EnemiesPiled)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneAtTheLimits, boxes_piled, Layout::BoxesPiled)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneAtTheLimits, triggers_piled, Layout::TriggersPiled)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneAtTheLimitsLoads, enemies_spread, Layout::EnemiesSpread)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneAtTheLimitsLoads, enemies_piled, Layout::EnemiesPiled)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
