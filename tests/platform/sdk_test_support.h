#pragma once
// SDKs driven by hand: a clock the test moves, settings and reachability it sets, and
// helpers to wait for what the worker thread delivers.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/advert_sdk.h"
#include "platform/sdk/consent_sdk.h"
#include "platform/sdk/overlay.h"
#include "platform/sdk/sdk_worker.h"
#include "platform/services/log.h"
#include "platform/services/reachability.h"
#include "platform/services/settings.h"

namespace bs::sdk_test {

inline std::vector<AdCreative> TwoCreatives() {
  AdCreative a;
  a.id = "first";
  a.title = "First";
  a.actionText = "Keep playing";
  AdCreative b;
  b.id = "second";
  b.title = "Second";
  return {a, b};
}

// What the SDK's callbacks said, in order, and on which thread.
struct Heard {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::vector<std::thread::id> threads;
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
};

struct SdkRig {
  Settings settings;
  Reachability net{&settings};
  Log log;
  SdkWorker worker{true};
  ScreenSlot screen;
  double now = 0;

  SdkRig() { settings.Set("network", "local"); }

  // Moves the clock and lets `update` answer what is due, then waits for the worker.
  template <class Sdk>
  void Advance(Sdk& sdk, double seconds, double step = 0.02) {
    const double end = now + seconds;
    while (now + step <= end + 1e-9) {
      now += step;
      sdk.Update(now);
      worker.Flush();
    }
  }
};

inline PointerState Tap(Vec2 fraction, bool press, bool release) {
  PointerState p;
  p.screenWidth = 1000;
  p.screenHeight = 500;
  p.screenPosition = {fraction.x * 1000.f, fraction.y * 500.f};
  p.held = press && !release;
  p.pressedThisFrame = press;
  p.releasedThisFrame = release;
  return p;
}

}  // namespace bs::sdk_test
