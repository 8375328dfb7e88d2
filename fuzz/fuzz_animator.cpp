// Animation controllers of content/animations/, loaded from their folder as at start.
#include <cstdint>
#include <string>

#include "fuzz_game_host.h"
#include "platform/data/assets.h"
#include "platform/render/animator.h"
#include "platform/render/animator_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bs::fuzz::ScratchCleanup cleanup;
  const std::string dir = bs::fuzz::ScratchDir() + "/animations";
  bs::fuzz::WriteFile(dir + "/fuzzed.json", data, size);
  bs::Assets assets;
  std::string error;
  if (!bs::LoadAnimatorControllers(dir, bs::fuzz::Game().registry(), assets, &error)) return 0;
  // Sample what was loaded the way an animator does each frame.
  for (const auto& [name, ac] : assets.controllers)
    for (const bs::AnimState& st : ac->states)
      for (float t : {-1.f, 0.f, 0.37f, st.clip.length, 1e9f}) {
        st.clip.FrameAt(t);
        for (const bs::AnimCurve& c : st.clip.curves) {
          float out[4];
          c.Evaluate(t, out);
        }
      }
  return 0;
}
