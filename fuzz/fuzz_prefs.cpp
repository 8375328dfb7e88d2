// prefs.json in the data folder, read by the file store at start and written back.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/services/log.h"
#include "platform/storage/file_pref_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bs::fuzz::ScratchCleanup cleanup;
  const std::string dir = bs::fuzz::ScratchDir() + "/data";
  bs::fuzz::WriteFile(dir + "/prefs.json", data, size);
  {
    bs::Log log;
    bs::FilePrefStore store(dir + "/prefs.json", &log);
    store.Entries();
    store.SetInt("level1", store.GetInt("level1") + 1);
    store.SetFloat("SoundVolume", store.GetFloat("SoundVolume", 1.f) * 0.5f);
    store.Flush();
  }
  bs::fuzz::ClearDir(dir);
  return 0;
}
