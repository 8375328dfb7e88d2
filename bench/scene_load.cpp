// Loading a scene from its files: level tools reload levels many times over.
#include <benchmark/benchmark.h>

#include "app/register_game.h"
#include "platform/data/register_platform.h"
#include "platform/host/demo_behaviours.h"
#include "platform/host/headless_host.h"

namespace {

void RegisterAll(bs::Registry& r) {
  bs::RegisterPlatformComponents(r);
  RegisterGameComponents(r);
  bs::RegisterDemoComponents(r);
}

void BM_LoadScene(benchmark::State& state, const char* scene) {
  bs::HeadlessOptions options;
  options.contentDir = BANKSHOT_CONTENT_DIR;
  bs::HeadlessHost host(options, RegisterAll);
  std::string error;
  if (!host.LoadContent(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    if (!host.LoadScene(scene, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    host.RunFrame();  // lets the previous scene's objects go
  }
  state.counters["objects"] = static_cast<double>(host.world().objects().size());
}

BENCHMARK_CAPTURE(BM_LoadScene, demo, "Demo")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadScene, level_with_frame, "TestDirect")->Unit(benchmark::kMicrosecond);
// The biggest scene: every menu page, built while the loader shows.
BENCHMARK_CAPTURE(BM_LoadScene, main_menu, "MainMenu")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
