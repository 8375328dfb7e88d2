#pragma once
// One headless game per process, on the fuzz content folder, registered as the sim does.
#include <memory>
#include <string>

#include "app/register_game.h"
#include "fuzz_support.h"
#include "platform/data/register_platform.h"
#include "platform/host/demo_behaviours.h"
#include "platform/host/headless_host.h"

namespace bs::fuzz {

inline HeadlessHost& Game() {
  static std::unique_ptr<HeadlessHost> host = [] {
    HeadlessOptions o;
    o.contentDir = FuzzContentDir();
    o.seed = 1;
    o.network = "local";
    auto h = std::make_unique<HeadlessHost>(o, [](Registry& r) {
      RegisterPlatformComponents(r);
      RegisterGameComponents(r);
      RegisterDemoComponents(r);
    });
    std::string error;
    if (!h->LoadContent(&error)) std::abort();
    return h;
  }();
  return *host;
}

// Loads a scene of the list through the game's own path; a few frames when it loaded.
inline void LoadAndRun(const std::string& scene) {
  HeadlessHost& host = Game();
  std::string error;
  if (!host.LoadScene(scene, &error)) return;
  for (int i = 0; i < 3; ++i) host.RunFrame();
}

}  // namespace bs::fuzz
