#pragma once
#include <cmath>
#include <cstdint>
#include <memory>

#include "app/register_game.h"
#include "platform/data/register_platform.h"
#include "platform/host/headless_host.h"

namespace bs::test {

// The whole game headless on the shipped content, a memory store and a fixed network, as
// `bankshot sim` runs it.
inline std::unique_ptr<HeadlessHost> MakeGameHost(uint64_t seed) {
  HeadlessOptions o;
  o.contentDir = BANKSHOT_CONTENT_DIR;
  o.seed = seed;
  o.network = "local";
  return std::make_unique<HeadlessHost>(o, [](Registry& r) {
    RegisterPlatformComponents(r);
    RegisterGameComponents(r);
  });
}

// Degrees folded into [0, 360), so -90 and 270 compare equal.
inline float FoldDegrees(float deg) {
  float d = std::fmod(deg, 360.f);
  return d < 0.f ? d + 360.f : d;
}

}  // namespace bs::test
