// content/settings.json, read as the game reads it at start.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/services/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bs::fuzz::ScratchCleanup cleanup;
  const std::string path = bs::fuzz::ScratchDir() + "/settings.json";
  // The file is truncated on each write, so a short input keeps no tail of a longer one before it.
  bs::fuzz::WriteFile(path, data, size);
  std::string error;
  // The error is not looked at: the getters run on whatever Load returned.
  bs::Settings s = bs::Settings::Load(path, &error);
  s.GetString("network", "auto");
  s.GetNumber("consent.delay", 0);
  s.GetBool("ads.test", false);
  return 0;
}
