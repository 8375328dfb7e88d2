#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace lt {

// The cores this process may run on: under `taskset -c 0,1` that is 2, whatever the machine has.
int DefaultJobs();

// The threads each of `tasks` tasks run side by side may use so that together they fill `jobs`.
inline int SharedJobs(int jobs, size_t tasks) {
  const int n = static_cast<int>(std::max<size_t>(1, tasks));
  return std::max(1, (jobs + n - 1) / n);
}

// fn(i) for i in [0, n) on up to `jobs` threads; each run owns its whole world, so the calls
// share nothing but what fn writes into its own slot.
inline void ParallelFor(size_t n, int jobs, const std::function<void(size_t)>& fn) {
  const size_t threads = std::min<size_t>(n, static_cast<size_t>(std::max(1, jobs)));
  if (threads <= 1) {
    for (size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (size_t i; (i = next.fetch_add(1)) < n;) fn(i);
    });
  for (std::thread& t : pool) t.join();
}

}  // namespace lt
