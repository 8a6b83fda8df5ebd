#include "stats/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace sd::stats {
namespace {

TEST(ParallelFor, EveryIndexOnceWhateverTheThreadsAndChunks) {
  for (int threads : {1, 2, 7})
    for (int chunk : {1, 4, 100}) {
      std::vector<std::atomic<int>> seen(1000);
      ParallelFor(1000, threads, chunk, [&](int i) { ++seen[static_cast<size_t>(i)]; });
      for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << threads << " " << chunk << " " << i;
    }
  ParallelFor(0, 4, 1, [](int) { FAIL() << "no task for an empty range"; });
}

// A task that throws on a worker must reach the caller as that exception: a thread that lets one
// escape ends the whole program in std::terminate, with no message and no exit code of ours.
TEST(ParallelFor, AWorkersExceptionReachesTheCallerAndStopsTheRest) {
  for (bool watched : {false, true})
    for (int threads : {1, 2, 4}) {
      std::atomic<int> ran{0};
      int progress_calls = 0;
      const std::function<void(int, int)> progress = [&](int, int) { ++progress_calls; };
      try {
        ParallelFor(
            100000, threads, 1,
            [&](int i) {
              ++ran;
              if (i == 37) throw std::runtime_error("chart 37 failed");
            },
            watched ? progress : nullptr);
        ADD_FAILURE() << "no exception, threads " << threads;
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "chart 37 failed");
      }
      // The others stop at their next chunk instead of running the rest of the range.
      EXPECT_LT(ran.load(), 100000) << threads;
    }
}

TEST(ParallelFor, ProgressEndsAtTheCount) {
  int last_done = -1, last_total = -1;
  ParallelFor(50, 2, 4, [](int) {}, [&](int done, int total) { last_done = done, last_total = total; });
  EXPECT_EQ(last_done, 50);
  EXPECT_EQ(last_total, 50);
}

}  // namespace
}  // namespace sd::stats
