// A whole level headless: the test level with six enemies patrolling and watching along their
// way, the real frame (player, HUD, controllers, destroyers) and bullets kept in flight.
// One frame is one physics step here, so the rate is steps per second with every hook, delayed
// call, animator and the HUD included.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/register_game.h"
#include "platform/core/world.h"
#include "platform/data/register_platform.h"
#include "platform/host/headless_host.h"
#include "platform/physics/physics.h"

namespace {

constexpr int kFramesPerVisit = 500;  // 10 s of play, then the level starts over
constexpr float kBulletSpeed = 20.f;

struct Level {
  bs::HeadlessHost host;
  uint32_t rng = 12345;

  Level()
      : host(Options(), [](bs::Registry& r) {
          bs::RegisterPlatformComponents(r);
          RegisterGameComponents(r);
        }) {
    std::string error;
    if (!host.LoadContent(&error) || !host.LoadScene("TestPatrol", &error)) {
      std::fprintf(stderr, "level_steps: %s\n", error.c_str());
      std::abort();
    }
  }
  static bs::HeadlessOptions Options() {
    bs::HeadlessOptions o;
    o.contentDir = BANKSHOT_CONTENT_DIR;
    o.seed = 1;
    o.frameDt = 0.02f;
    o.network = "local";
    return o;
  }
  float Next(float lo, float hi) {
    rng = rng * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(rng >> 8) / 16777216.f;
  }
  // Tops the bullets up to `count`, fired from random points in random directions.
  void KeepBullets(size_t count) {
    bs::World& w = host.world();
    size_t flying = w.FindAllWithTag("BalaEnemy").size();
    bs::Object* templ = w.FindTemplate("BalaEnemy");
    for (; flying < count; ++flying) {
      const float deg = Next(0.f, 360.f);
      const bs::Vec2 dir{std::cos(deg * bs::kDeg2Rad), std::sin(deg * bs::kDeg2Rad)};
      bs::Object* b = w.Spawn(templ, {Next(-8.f, 8.f), Next(-4.f, 4.f), 0.f},
                              bs::Quat::FromZ(bs::FacingAngle(dir.x, dir.y)));
      b->GetComponent<bs::Rigidbody>()->SetVelocity(dir * kBulletSpeed);
    }
  }
};

void BM_LevelSteps(benchmark::State& state) {
  const size_t bullets = static_cast<size_t>(state.range(0));
  Level level;
  bs::World& w = level.host.world();
  uint64_t steps = 0;
  int frame = 0;
  for (auto _ : state) {
    if (++frame % kFramesPerVisit == 0) {
      state.PauseTiming();
      std::string error;
      level.host.LoadScene("TestPatrol", &error);
      state.ResumeTiming();
    }
    level.KeepBullets(bullets);
    const uint64_t before = w.StepCount();
    level.host.RunFrame();
    steps += w.StepCount() - before;
  }
  state.counters["steps_per_second"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.counters["bullets"] = static_cast<double>(bullets);
}

BENCHMARK(BM_LevelSteps)->Arg(0)->Arg(2)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
