// What the overfitting battery of a backtest costs. Run from the build tree:
// build/bench/battery_bench.
//
//   Battery                 the whole battery for 1,000 configurations x 6,300 days (25 years):
//                           each configuration's moments, block sums (S = 16) and bootstrap
//                           means (B = 999, mean block 10 days), then V, SR0, the deflated Sharpe
//                           and minimum backtest length of the best, PBO over the 12,870 splits,
//                           the Reality Check, SPA and StepM; one thread. The target is 10 s.
//   BatteryConfigurations/K the same with K configurations
//   BatteryParts/P          one part alone for the 1,000: 0 drawing the resamples, 1 the
//                           per-configuration summaries (moments, block sums, bootstrap means),
//                           2 the PBO reduction, 3 the Reality Check, SPA and StepM
// The configurations' returns are made before the timing: a market move shared by all, noise of
// their own, and a small edge on one in fifty. Every figure is process CPU time; peak_rss_kb is
// the process's peak so far (the largest run comes first, so it is that run's).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <random>
#include <vector>

#include "stats/bootstrap.h"
#include "stats/overfitting.h"

namespace {

using namespace sd::stats;

constexpr int kDays = 6300, kBlocks = 16, kReplicates = 999;
constexpr double kMeanBlock = 10;
constexpr uint64_t kSeed = 20000101;

const std::vector<std::vector<double>>& Configurations() {
  static const std::vector<std::vector<double>> r = [] {
    std::mt19937_64 gen(5);
    std::normal_distribution<double> normal(0, 0.01);
    std::vector<double> market(kDays);
    for (double& m : market) m = normal(gen);
    std::vector<std::vector<double>> out(1000, std::vector<double>(kDays));
    for (size_t k = 0; k < out.size(); ++k)
      for (size_t t = 0; t < kDays; ++t) out[k][t] = 0.6 * market[t] + 0.8 * normal(gen) + (k % 50 == 7 ? 0.0006 : 0.0);
    return out;
  }();
  return r;
}

double PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss);
}

struct Summaries {
  std::vector<ReturnMoments> Moments;
  std::vector<std::vector<BlockMoment>> Blocks;
  std::vector<BootstrapMeans> Means;
};

// What a shard computes for its configurations: each one's own summaries.
Summaries Summarize(const std::vector<std::vector<double>>& returns, size_t count, const Resamples& resamples) {
  Summaries s;
  for (size_t k = 0; k < count; ++k) {
    s.Moments.push_back(MomentsOf(returns[k]));
    s.Blocks.push_back(BlockMomentsOf(returns[k], kBlocks));
    // Against cash: the excess return is the configuration's own.
    s.Means.push_back(BootstrapMeansOf(resamples, returns[k]));
  }
  return s;
}

struct Figures {
  double Dsr = 0, MinYears = 0, Pbo = 0, RealityP = 0, SpaP = 0;
  size_t Kept = 0;
};

// The reduction over every configuration.
Figures Reduce(const Summaries& s) {
  Figures f;
  std::vector<double> sharpes;
  for (const auto& m : s.Moments) sharpes.push_back(m.Sharpe);
  const size_t best = static_cast<size_t>(std::max_element(sharpes.begin(), sharpes.end()) - sharpes.begin());
  const ReturnMoments& b = s.Moments[best];
  const double variance = SharpeVariance(sharpes);
  const auto trials = static_cast<int64_t>(sharpes.size());
  f.Dsr = DeflatedSharpe(b.Sharpe, variance, trials, static_cast<double>(b.Days), b.Skewness, b.Kurtosis);
  f.MinYears = DaysToYears(MinTrackRecordDays(b.Sharpe, ExpectedMaxSharpe(variance, trials), b.Skewness, b.Kurtosis));
  f.Pbo = ProbabilityOfOverfitting(s.Blocks).Pbo;
  f.RealityP = RealityCheck(s.Means, kDays).P;
  f.SpaP = SuperiorPredictiveAbility(s.Means, kDays).Consistent;
  f.Kept = StepDown(s.Means).size();
  return f;
}

void Counters(benchmark::State& state, const Figures& f) {
  state.counters["dsr"] = f.Dsr;
  state.counters["min_backtest_years"] = f.MinYears;
  state.counters["pbo"] = f.Pbo;
  state.counters["reality_check_p"] = f.RealityP;
  state.counters["spa_consistent_p"] = f.SpaP;
  state.counters["stepm_kept"] = static_cast<double>(f.Kept);
  state.counters["peak_rss_kb"] = PeakRssKb();
}

void RunBattery(benchmark::State& state, size_t count) {
  const auto& returns = Configurations();
  Figures f;
  for (auto _ : state) {
    const Resamples resamples = StationaryBootstrap(kDays, kMeanBlock, kReplicates, kSeed);
    f = Reduce(Summarize(returns, count, resamples));
    benchmark::DoNotOptimize(f);
  }
  state.counters["configurations"] = static_cast<double>(count);
  Counters(state, f);
}

void Battery(benchmark::State& state) { RunBattery(state, 1000); }
BENCHMARK(Battery)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime();

void BatteryConfigurations(benchmark::State& state) { RunBattery(state, static_cast<size_t>(state.range(0))); }
BENCHMARK(BatteryConfigurations)->Arg(100)->Arg(300)->Unit(benchmark::kSecond)->Iterations(1)
    ->MeasureProcessCPUTime();

void BatteryParts(benchmark::State& state) {
  const auto& returns = Configurations();
  const Resamples resamples = StationaryBootstrap(kDays, kMeanBlock, kReplicates, kSeed);
  const Summaries s = state.range(0) >= 2 ? Summarize(returns, returns.size(), resamples) : Summaries{};
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(StationaryBootstrap(kDays, kMeanBlock, kReplicates, kSeed).Blocks.data()); break;
      case 1: benchmark::DoNotOptimize(Summarize(returns, returns.size(), resamples).Means.data()); break;
      case 2: benchmark::DoNotOptimize(ProbabilityOfOverfitting(s.Blocks).Pbo); break;
      default: {
        benchmark::DoNotOptimize(RealityCheck(s.Means, kDays).P);
        benchmark::DoNotOptimize(SuperiorPredictiveAbility(s.Means, kDays).Consistent);
        benchmark::DoNotOptimize(StepDown(s.Means).size());
      }
    }
  }
  state.counters["blocks_per_replicate"] =
      static_cast<double>(resamples.Blocks.size()) / static_cast<double>(resamples.Replicates());
}
BENCHMARK(BatteryParts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
