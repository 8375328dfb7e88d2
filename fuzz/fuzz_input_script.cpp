// Input scripts of `bankshot sim --input`, read from a file and then played.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/input/scripted_pointer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bs::fuzz::ScratchCleanup cleanup;
  const std::string path = bs::fuzz::ScratchDir() + "/input.json";
  bs::fuzz::WriteFile(path, data, size);
  std::vector<bs::InputEvent> events;
  std::string error;
  if (!bs::LoadInputScript(path, &events, &error)) return 0;
  // Play what was read, a frame at a time, as the sim does.
  bs::ScriptedPointer script(std::move(events));
  script.worldToScreen = [](bs::Vec2 p) { return bs::Vec2{p.x * 96 + 960, p.y * 96 + 540}; };
  for (int frame = 1; frame <= 200 && !script.Finished(); ++frame) {
    script.Poll(frame * 0.05);
    script.TakeDueActions(frame * 0.05);
  }
  return 0;
}
