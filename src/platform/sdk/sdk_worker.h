#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace bs {

// The SDKs' own thread. Their callbacks run here, never on the main loop, as a real
// network SDK's would; whoever receives them must hand them over (see MainLoopQueue).
// Without threads (the browser build) tasks wait in the queue until Flush runs them on the
// main loop.
class SdkWorker {
 public:
  explicit SdkWorker(bool threaded);
  ~SdkWorker();  // drops tasks not yet started, then joins
  SdkWorker(const SdkWorker&) = delete;
  SdkWorker& operator=(const SdkWorker&) = delete;

  void Post(std::function<void()> task);
  // Returns once every task posted so far has run. From a task itself it returns at once:
  // waiting there would wait for itself.
  void Flush();
  bool threaded() const { return threaded_; }
  bool OnWorkerThread() const;

 private:
  void Loop();

  const bool threaded_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;  // a task is being run now
  bool stop_ = false;
  std::thread thread_;
};

// Threads are there in native builds; the browser build is compiled without them.
bool SdkThreadsAvailable();

}  // namespace bs
