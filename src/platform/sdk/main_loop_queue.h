#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace bs {

// Carries work from SDK callbacks (on the SDK's thread) to the main loop: the callback posts,
// the component that owns the queue drains it in its frame hook. Owned through a shared_ptr
// that the callbacks capture, so a callback that arrives after its component is gone lands
// in a queue nobody drains instead of in freed memory.
class MainLoopQueue {
 public:
  void Post(std::function<void()> work);
  // Runs what was posted before this call, in order; work posted meanwhile waits for the next.
  size_t Drain();
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> work_;
};

}  // namespace bs
