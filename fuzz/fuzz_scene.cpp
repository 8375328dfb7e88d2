// Scene files, loaded by name from the scene list as the game loads them, then run a little.
#include <cstdint>

#include "fuzz_game_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bs::fuzz::ScratchCleanup cleanup;
  bs::fuzz::WriteFile(bs::fuzz::FuzzContentDir() + "/fuzz/scene.json", data, size);
  bs::fuzz::LoadAndRun("Fuzz");
  return 0;
}
