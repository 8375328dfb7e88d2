#pragma once

#include <atomic>

namespace bs {

// The application's quit request. The host checks it once per frame; an SDK
// callback on another thread may set it, hence the atomic.
class Quit {
 public:
  void Request();
  bool Requested() const;
  void Reset();

 private:
  std::atomic<bool> requested_{false};
};

}  // namespace bs
