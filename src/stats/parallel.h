#pragma once
// The thread pool of every long computation (evaluate's midnights, the study's spans and
// states, the backtest's configurations): tasks are numbered, each writes only its own slot, so
// the result does not depend on how the work was spread.
#include <functional>

namespace sd::stats {

// Runs task(i) for every i in [0, count) on at most `threads` threads, handing out `chunk`
// indices at a time. With `progress`, the calling thread only watches and calls it about ten
// times a second (done, count) and once at the end. A task that throws stops the others at their
// next chunk, and the first exception thrown is rethrown here, on the caller's thread, once every
// worker has ended: a failure on a worker reaches the caller as on a single thread, never
// std::terminate.
void ParallelFor(int count, int threads, int chunk, const std::function<void(int)>& task,
                 const std::function<void(int, int)>& progress = nullptr);

}  // namespace sd::stats
