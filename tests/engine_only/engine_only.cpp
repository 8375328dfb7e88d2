// The engine with no game beside it: built from the engine's libraries alone, it plays the
// engine's demo scene headless and fails if the ball never moved.
#include <cstdio>
#include <string>

#include "platform/core/world.h"
#include "platform/data/register_platform.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "platform/host/demo_behaviours.h"
#include "platform/services/log.h"
#include "platform/services/quit.h"
#include "platform/services/random.h"
#include "platform/services/services.h"
#include "platform/storage/memory_pref_store.h"

// Exits with 2 for a wrong argument count, 1 when the scene fails to load, has no Ball or leaves
// it in place, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bankshot_engine_only CONTENT_DIR\n");
    return 2;
  }
  bs::Registry registry;
  // Both sets of component types are registered before the scene is loaded.
  bs::RegisterPlatformComponents(registry);
  bs::RegisterDemoComponents(registry);
  bs::MemoryPrefStore prefs;
  bs::Log log;
  // A fixed seed gives each run the same starting state for random numbers.
  bs::Random random{1};
  bs::Quit quit;
  bs::Services services;
  // Services holds plain pointers to these locals. They are declared before the world, so they are
  // destroyed after it.
  services.prefs = &prefs;
  services.log = &log;
  services.random = &random;
  services.quit = &quit;
  bs::World world(registry, services);
  std::string error;
  if (!bs::LoadSceneFile(world, argv[1], "demo/demo.json", &error)) {
    std::fprintf(stderr, "bankshot_engine_only: %s\n", error.c_str());
    return 1;
  }
  bs::Object* ball = world.FindByName("Ball");
  if (!ball) {
    std::fprintf(stderr, "bankshot_engine_only: the demo scene has no Ball\n");
    return 1;
  }
  const bs::Vec3 start = ball->Position();
  // 100 frames of 0.02 s make 2 s of play.
  for (int i = 0; i < 100; ++i) world.Frame(0.02f);
  const bs::Vec3 end = ball->Position();
  std::printf("ball from (%.2f, %.2f) to (%.2f, %.2f) in %.2f s\n", start.x, start.y, end.x, end.y,
              world.NowPrecise());
  // Exact comparison on x and y only: any difference in either passes, a change in z alone does
  // not.
  return start.x == end.x && start.y == end.y ? 1 : 0;
}
