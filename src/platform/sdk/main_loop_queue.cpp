/*
 * Hands closures from posting threads to the thread that drains them, through a list guarded by a
 * mutex.
 */
#include "platform/sdk/main_loop_queue.h"

namespace bs {

void MainLoopQueue::Post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mutex_);
  work_.push_back(std::move(work));
}

size_t MainLoopQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapped out so work runs unlocked and may itself call Post.
    batch.swap(work_);
  }
  for (auto& w : batch) w();
  return batch.size();
}

size_t MainLoopQueue::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return work_.size();
}

}  // namespace bs
