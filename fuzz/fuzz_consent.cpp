// consent.json in the data folder, read by the consent service when it starts.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/sdk/consent_sdk.h"
#include "platform/sdk/overlay.h"
#include "platform/sdk/sdk_worker.h"
#include "platform/services/log.h"
#include "platform/services/reachability.h"
#include "platform/services/settings.h"

// Each input gets a fresh set of services over the same path, so what one run holds in memory
// cannot reach the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bs::fuzz::ScratchCleanup cleanup;
  const std::string dir = bs::fuzz::ScratchDir() + "/data";
  bs::fuzz::WriteFile(dir + "/consent.json", data, size);
  {
    bs::Settings settings;
    settings.Set("network", "local");
    bs::Reachability net(&settings);
    bs::Log log;
    bs::SdkWorker worker(false);
    bs::ScreenSlot screen;
    // Declared last, so it is destroyed first, while the worker, screen, settings, reachability
    // and log it was given still exist.
    bs::ConsentSdk sdk(worker, screen, &settings, &net, &log, dir + "/consent.json");
    sdk.Decision();
    sdk.GetConsentStatus();
  }
  // Comes after the block has closed, so files written as late as the destructors go too.
  bs::fuzz::ClearDir(dir);
  return 0;
}
