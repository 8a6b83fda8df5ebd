#include "stats/bootstrap.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

namespace sd::stats {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A fraction in [0, 1) from the generator's 53 high bits.
double UnitDraw(std::mt19937_64& gen) { return static_cast<double>(gen() >> 11) * 0x1.0p-53; }

// (1 + #{x in sorted >= observed}) / (size + 1), `sorted` ascending.
double UpperTailP(const std::vector<double>& sorted, double observed) {
  const auto at_least = sorted.end() - std::lower_bound(sorted.begin(), sorted.end(), observed);
  return static_cast<double>(1 + at_least) / static_cast<double>(sorted.size() + 1);
}

// The number of replicates every configuration has; throws when they differ.
size_t ReplicatesOf(const std::vector<BootstrapMeans>& configurations) {
  if (configurations.empty()) return 0;
  const size_t b = configurations[0].Replicates.size();
  for (const auto& c : configurations)
    if (c.Replicates.size() != b) throw std::invalid_argument("configurations bootstrapped with different B");
  return b;
}

// w_k / sqrt(n): the standard deviation (divisor B) of a configuration's replicate means.
double ReplicateSd(const BootstrapMeans& c) {
  const double count = static_cast<double>(c.Replicates.size());
  double sum = 0;
  for (double x : c.Replicates) sum += x;
  const double mean = sum / count;
  double squares = 0;
  for (double x : c.Replicates) squares += (x - mean) * (x - mean);
  return std::sqrt(squares / count);
}

}  // namespace

Resamples StationaryBootstrap(int32_t days, double mean_block, int replicates, uint64_t seed) {
  if (days < 1) throw std::invalid_argument("a bootstrap of " + std::to_string(days) + " days");
  if (replicates < 0) throw std::invalid_argument(std::to_string(replicates) + " bootstrap replicates");
  if (!(mean_block >= 1))
    throw std::invalid_argument("mean block length " + std::to_string(mean_block) + " below one day");
  Resamples out;
  out.Days = days;
  out.MeanBlock = mean_block;
  out.First.reserve(static_cast<size_t>(replicates) + 1);
  out.Blocks.reserve(static_cast<size_t>(static_cast<double>(replicates) * (days / mean_block + 1)));
  // A stream of its own: the same seed drives the other draws of a run (shifts, rotations).
  std::mt19937_64 gen(seed ^ 0xb007b007b007b007ULL);
  const double log_continue = std::log1p(-1 / mean_block);  // ln(1 - p); -infinity when L = 1
  out.First.push_back(0);
  for (int b = 0; b < replicates; ++b) {
    int32_t missing = days;
    while (missing > 0) {
      BootstrapBlock block;
      block.Start = static_cast<int32_t>(UnitDraw(gen) * days);
      const double u = UnitDraw(gen);
      const double more = mean_block == 1 ? 0 : std::floor(std::log1p(-u) / log_continue);
      block.Length = more >= missing - 1 ? missing : 1 + static_cast<int32_t>(more);
      missing -= block.Length;
      out.Blocks.push_back(block);
    }
    out.First.push_back(static_cast<int64_t>(out.Blocks.size()));
  }
  return out;
}

std::vector<int32_t> ExpandReplicate(const Resamples& resamples, int b) {
  std::vector<int32_t> days;
  days.reserve(static_cast<size_t>(resamples.Days));
  for (const BootstrapBlock& block : resamples.Replicate(b))
    for (int32_t i = 0; i < block.Length; ++i) days.push_back((block.Start + i) % resamples.Days);
  return days;
}

BootstrapMeans BootstrapMeansOf(const Resamples& resamples, const std::vector<double>& series) {
  const size_t n = static_cast<size_t>(resamples.Days);
  if (series.size() != n)
    throw std::invalid_argument("a series of " + std::to_string(series.size()) + " days against a bootstrap of " +
                                std::to_string(n));
  BootstrapMeans out;
  // prefix[i] = sum of the series' days 0..i-1 taken modulo n: a block starts below n and is at
  // most n long, so it ends within the second copy.
  std::vector<double> prefix(2 * n + 1);
  for (size_t i = 0; i < 2 * n; ++i) prefix[i + 1] = prefix[i] + series[i % n];
  out.Observed = prefix[n] / static_cast<double>(n);
  const int replicates = resamples.Replicates();
  out.Replicates.resize(static_cast<size_t>(replicates));
  const BootstrapBlock* blocks = resamples.Blocks.data();
  for (int b = 0; b < replicates; ++b) {
    double sum = 0;
    for (int64_t i = resamples.First[static_cast<size_t>(b)]; i < resamples.First[static_cast<size_t>(b) + 1]; ++i)
      sum += prefix[static_cast<size_t>(blocks[i].Start + blocks[i].Length)] - prefix[static_cast<size_t>(blocks[i].Start)];
    out.Replicates[static_cast<size_t>(b)] = sum / static_cast<double>(n);
  }
  return out;
}

RealityCheckResult RealityCheck(const std::vector<BootstrapMeans>& configurations, int64_t days) {
  RealityCheckResult out;
  const size_t replicates = ReplicatesOf(configurations);
  if (configurations.empty() || replicates == 0) return out;
  const double root_n = std::sqrt(static_cast<double>(days));
  double observed = -std::numeric_limits<double>::infinity();
  std::vector<double> maxima(replicates, -std::numeric_limits<double>::infinity());
  for (const BootstrapMeans& c : configurations) {
    observed = std::max(observed, root_n * c.Observed);
    for (size_t b = 0; b < replicates; ++b) maxima[b] = std::max(maxima[b], root_n * (c.Replicates[b] - c.Observed));
  }
  std::sort(maxima.begin(), maxima.end());
  out.Statistic = observed;
  out.P = UpperTailP(maxima, observed);
  return out;
}

SpaResult SuperiorPredictiveAbility(const std::vector<BootstrapMeans>& configurations, int64_t days) {
  SpaResult out;
  const size_t replicates = ReplicatesOf(configurations);
  if (replicates == 0) return out;
  const double n = static_cast<double>(days);
  const double two_log_log_n = std::max(0.0, 2 * std::log(std::log(n)));
  // With s_k = w_k / sqrt(n), the standard deviation of the replicate means, sqrt(n) x / w_k is
  // x / s_k: n enters only the consistent threshold. The statistics start at 0: T and T*_b are
  // max(0, ...).
  double observed = 0;
  std::vector<double> lower(replicates, 0.0), consistent(replicates, 0.0), upper(replicates, 0.0);
  bool any = false;
  for (const BootstrapMeans& c : configurations) {
    const double sd = ReplicateSd(c);
    if (!(sd > 0)) continue;
    any = true;
    const double f = c.Observed;
    observed = std::max(observed, f / sd);
    const double g_lower = std::max(f, 0.0);
    const double g_consistent = f >= -std::sqrt(sd * sd * two_log_log_n) ? f : 0.0;
    for (size_t b = 0; b < replicates; ++b) {
      const double x = c.Replicates[b];
      lower[b] = std::max(lower[b], (x - g_lower) / sd);
      consistent[b] = std::max(consistent[b], (x - g_consistent) / sd);
      upper[b] = std::max(upper[b], (x - f) / sd);
    }
  }
  if (!any) return out;
  out.Statistic = observed;
  for (auto* v : {&lower, &consistent, &upper}) std::sort(v->begin(), v->end());
  out.Lower = UpperTailP(lower, observed);
  out.Consistent = UpperTailP(consistent, observed);
  out.Upper = UpperTailP(upper, observed);
  return out;
}

std::vector<int> StepDown(const std::vector<BootstrapMeans>& configurations, double alpha) {
  if (!(alpha > 0 && alpha < 1)) throw std::invalid_argument("familywise error " + std::to_string(alpha));
  // sqrt(n) scales both sides of every comparison alike, so it is left out.
  const size_t replicates = ReplicatesOf(configurations);
  std::vector<int> rejected;
  if (replicates == 0) return rejected;
  std::vector<double> sd(configurations.size());
  std::vector<int> active;
  for (size_t k = 0; k < configurations.size(); ++k) {
    sd[k] = ReplicateSd(configurations[k]);
    if (sd[k] > 0) active.push_back(static_cast<int>(k));
  }
  std::vector<double> maxima(replicates);
  while (!active.empty()) {
    std::fill(maxima.begin(), maxima.end(), -std::numeric_limits<double>::infinity());
    for (int k : active) {
      const BootstrapMeans& c = configurations[static_cast<size_t>(k)];
      for (size_t b = 0; b < replicates; ++b)
        maxima[b] = std::max(maxima[b], (c.Replicates[b] - c.Observed) / sd[static_cast<size_t>(k)]);
    }
    std::sort(maxima.begin(), maxima.end());
    std::vector<int> kept;
    const size_t before = rejected.size();
    for (int k : active) {
      const BootstrapMeans& c = configurations[static_cast<size_t>(k)];
      const double z = c.Observed / sd[static_cast<size_t>(k)];
      if (c.Observed > 0 && UpperTailP(maxima, z) <= alpha)
        rejected.push_back(k);
      else
        kept.push_back(k);
    }
    if (rejected.size() == before) break;
    active = std::move(kept);
  }
  std::sort(rejected.begin(), rejected.end());
  return rejected;
}

}  // namespace sd::stats
