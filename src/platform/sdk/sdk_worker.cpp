/*
 * Runs queued tasks one at a time in the order posted, on a background thread or, without threads,
 * inside Flush on the caller's thread. Post, Loop and Flush share the queue and its flags under
 * mutex_; wake_ tells Loop of work or a stop, and idle_ tells Flush that the queue has drained.
 * Tasks run with the lock released, so a task may itself call Post.
 */
#include "platform/sdk/sdk_worker.h"

namespace bs {

bool SdkThreadsAvailable() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return false;
#else
  return true;
#endif
}

SdkWorker::SdkWorker(bool threaded) : threaded_(threaded && SdkThreadsAvailable()) {
  if (threaded_) thread_ = std::thread([this] { Loop(); });
}

SdkWorker::~SdkWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SdkWorker::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

bool SdkWorker::OnWorkerThread() const {
  return threaded_ && std::this_thread::get_id() == thread_.get_id();
}

void SdkWorker::Flush() {
  if (!threaded_) {
    // Tasks may post more; those run in this flush too, as they would on a thread.
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  if (OnWorkerThread()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  // The last task leaves the queue before it runs, so an empty queue alone doesn't mean it has
  // finished; running_ covers that gap.
  idle_.wait(lock, [this] { return stop_ || (tasks_.empty() && !running_); });
}

void SdkWorker::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
    if (stop_) break;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    running_ = true;
    lock.unlock();
    task();
    task = nullptr;  // captured state goes here, not under the lock
    lock.lock();
    running_ = false;
    if (tasks_.empty()) idle_.notify_all();
  }
  running_ = false;
  idle_.notify_all();
}

}  // namespace bs
