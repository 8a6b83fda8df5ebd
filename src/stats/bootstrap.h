#pragma once
// Whether the best of K configurations beats a benchmark by more than the luck of trying K:
// the stationary bootstrap of daily series, White's Reality Check, Hansen's test of superior
// predictive ability (SPA) and the Romano-Wolf step-down (StepM).
//
// Every test reads the same summary of each configuration: the mean of its daily excess
// returns over the benchmark, f_k, and the means f*_{k,b} of the B bootstrap replicates of those
// returns, all K configurations resampled with the SAME days, so that the replicates keep the
// configurations' correlation. BootstrapMeansOf needs one configuration's series and the shared
// resample only (which every shard draws alike from the seed); the tests reduce the summaries
// in configuration order, whatever computed them.
//
// p-values are (1 + #{b: replicate statistic >= observed}) / (B + 1), as every permutation p of
// this program: never 0, and 1 / (B + 1) at their floor.
//
// References:
//   Politis, D. N. and J. P. Romano (1994), "The stationary bootstrap", Journal of the American
//     Statistical Association 89(428).
//   White, H. (2000), "A reality check for data snooping", Econometrica 68(5).
//   Hansen, P. R. (2005), "A test for superior predictive ability", Journal of Business and
//     Economic Statistics 23(4).
//   Romano, J. P. and M. Wolf (2005), "Stepwise multiple testing as formalized data snooping",
//     Econometrica 73(4).
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace sd::stats {

// ---- The stationary bootstrap ----
//
// A replicate of n days is a run of blocks of consecutive days laid end to end until n days are
// taken. Each block starts on a day drawn uniformly from 0..n-1 and runs on for a length drawn
// from the geometric distribution P(length = m) = p (1 - p)^(m - 1), m = 1, 2, ..., with
// p = 1 / L, so L is the mean block length; past day n - 1 a block wraps to day 0. The last
// block is cut to the days still missing. (Politis and Romano's own description, a new start
// with probability p after every day, draws the same distribution.) L = 1 resamples single days.
//
// The draws come from std::mt19937_64 seeded with the seed, turned into numbers by this code
// (53 bits as a fraction in [0, 1)), not by a library distribution, so that a seed gives the
// same replicates on every platform. A uniform start is floor(u n); a length is
// 1 + floor(ln(1 - u) / ln(1 - p)), cut at the days still missing.
struct BootstrapBlock {
  int32_t Start = 0;   // first day, 0..n-1
  int32_t Length = 0;  // 1..n; days Start, Start + 1, ... taken modulo n
};

struct Resamples {
  int32_t Days = 0;       // n
  double MeanBlock = 0;   // L
  std::vector<BootstrapBlock> Blocks;
  std::vector<int64_t> First;  // replicate b's blocks are Blocks[First[b] .. First[b + 1])

  int Replicates() const { return First.empty() ? 0 : static_cast<int>(First.size() - 1); }
  std::span<const BootstrapBlock> Replicate(int b) const {
    return {Blocks.data() + First[static_cast<size_t>(b)],
            static_cast<size_t>(First[static_cast<size_t>(b) + 1] - First[static_cast<size_t>(b)])};
  }
};

// B replicates of n days with mean block length L. Throws unless n >= 1, B >= 0 and L >= 1.
Resamples StationaryBootstrap(int32_t days, double mean_block, int replicates, uint64_t seed);

// The days of replicate b, in order: n indices. (For tests and for a reader who wants them; the
// means below never expand a replicate.)
std::vector<int32_t> ExpandReplicate(const Resamples& resamples, int b);

// One configuration's summary: the mean of its series and the mean of each replicate of it.
struct BootstrapMeans {
  double Observed = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> Replicates;  // B
};
// From prefix sums of the series taken twice over, so that a block, wrapped or not, is one
// difference: O(n) once, then O(number of blocks) per replicate. Throws when the series is not
// n days long.
BootstrapMeans BootstrapMeansOf(const Resamples& resamples, const std::vector<double>& series);

// ---- Tests of "the best configuration beats the benchmark" ----
//
// `configurations[k]` is configuration k's BootstrapMeansOf its daily excess returns over the
// benchmark (its net return minus the benchmark's, day by day); all with the same B. `days` is
// n. Null hypothesis: no configuration's expected excess return is positive.

// White's Reality Check: V = max_k sqrt(n) f_k against V*_b = max_k sqrt(n) (f*_{k,b} - f_k).
// NaN without configurations or replicates.
struct RealityCheckResult {
  double Statistic = std::numeric_limits<double>::quiet_NaN();  // V
  double P = std::numeric_limits<double>::quiet_NaN();
};
RealityCheckResult RealityCheck(const std::vector<BootstrapMeans>& configurations, int64_t days);

// Hansen's SPA test. w_k = the standard deviation (divisor B) of sqrt(n) f*_{k,b} over the
// replicates, the scale of configuration k; T = max(0, max_k sqrt(n) f_k / w_k). Replicate b's
// statistic is T*_b = max(0, max_k sqrt(n) (f*_{k,b} - g(f_k)) / w_k), where g recentres:
//   lower       g(x) = max(x, 0)
//   consistent  g(x) = x when x >= -sqrt(w_k^2 / n * 2 ln ln n), else 0
//   upper       g(x) = x
// Recentring less leaves a poor configuration's replicates low, so lower <= consistent <= upper.
// Hansen recommends the consistent p. A configuration whose replicate means do not vary (w_k = 0:
// a flat position against cash) has no scale and takes no part. NaN without replicates or
// without a configuration with a scale.
struct SpaResult {
  double Statistic = std::numeric_limits<double>::quiet_NaN();  // T
  double Lower = std::numeric_limits<double>::quiet_NaN();
  double Consistent = std::numeric_limits<double>::quiet_NaN();
  double Upper = std::numeric_limits<double>::quiet_NaN();
};
SpaResult SuperiorPredictiveAbility(const std::vector<BootstrapMeans>& configurations, int64_t days);

// The Romano-Wolf step-down: the configurations whose outperformance survives at familywise error
// `alpha`, ascending. With z_k = sqrt(n) f_k / w_k (w_k as in SPA) and the set A of those not yet
// rejected (at first all with a scale): m_b = max_{k in A} sqrt(n) (f*_{k,b} - f_k) / w_k; every
// k in A with f_k > 0 and (1 + #{b: m_b >= z_k}) / (B + 1) <= alpha is rejected (it beats the
// benchmark) and leaves A; repeat until a step rejects none. (sqrt(n) scales both sides of every
// comparison alike, so n is not needed.) Throws for alpha outside (0, 1).
std::vector<int> StepDown(const std::vector<BootstrapMeans>& configurations, double alpha = 0.05);

}  // namespace sd::stats
