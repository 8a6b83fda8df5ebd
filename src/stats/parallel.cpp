#include "stats/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace sd::stats {

void ParallelFor(int count, int threads, int chunk, const std::function<void(int)>& task,
                 const std::function<void(int, int)>& progress) {
  threads = std::max(1, std::min(threads, (count + chunk - 1) / std::max(chunk, 1)));
  std::atomic<int> next{0}, done{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  std::atomic<bool> failed{false};
  auto worker = [&] {
    for (;;) {
      const int start = next.fetch_add(chunk);
      if (start >= count) return;
      const int end = std::min(count, start + chunk);
      try {
        for (int i = start; i < end; ++i) task(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        failed = true;
        next = count;  // the others stop at their next chunk
      }
      done += end - start;
    }
  };
  std::vector<std::thread> pool;
  if (progress) {
    // The calling thread only watches, so that the bar moves while the workers run.
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    while (done.load() < count && !failed) {
      progress(done.load(), count);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (auto& t : pool) t.join();
    if (!failed) progress(count, count);
  } else {
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
  }
  if (failure) std::rethrow_exception(failure);
}


}  // namespace sd::stats
