// Template files, read through a scene that names one.
#include <cstdint>

#include "fuzz_game_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bs::fuzz::ScratchCleanup cleanup;
  bs::fuzz::WriteFile(bs::fuzz::FuzzContentDir() + "/fuzz/templates.json", data, size);
  bs::fuzz::LoadAndRun("FuzzTemplates");
  return 0;
}
