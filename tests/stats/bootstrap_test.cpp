#include "stats/bootstrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "battery_oracle.h"

namespace sd::stats {
namespace {

// Daily excess returns of K configurations over n days: a shared market move (which the same
// resampled days keep shared) plus noise of their own; `edges[k]` added to configuration k.
std::vector<std::vector<double>> Excess(int configurations, int days, const std::vector<double>& edges, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> normal(0, 0.01);
  std::vector<double> market(static_cast<size_t>(days));
  for (double& m : market) m = normal(gen);
  std::vector<std::vector<double>> r(static_cast<size_t>(configurations), std::vector<double>(static_cast<size_t>(days)));
  for (size_t k = 0; k < r.size(); ++k)
    for (size_t t = 0; t < r[k].size(); ++t)
      r[k][t] = 0.5 * market[t] + normal(gen) + (k < edges.size() ? edges[k] : 0.0);
  return r;
}

std::vector<BootstrapMeans> Means(const Resamples& resamples, const std::vector<std::vector<double>>& series) {
  std::vector<BootstrapMeans> out;
  for (const auto& s : series) out.push_back(BootstrapMeansOf(resamples, s));
  return out;
}

TEST(Bootstrap, ReplicatesAreBlocksThatFillTheDays) {
  const Resamples r = StationaryBootstrap(1000, 10, 300, 42);
  ASSERT_EQ(r.Replicates(), 300);
  EXPECT_EQ(r.Days, 1000);
  int64_t wrapped = 0;
  double starts = 0;
  for (int b = 0; b < r.Replicates(); ++b) {
    int64_t days = 0;
    for (const BootstrapBlock& block : r.Replicate(b)) {
      starts += block.Start;
      ASSERT_GE(block.Start, 0);
      ASSERT_LT(block.Start, 1000);
      ASSERT_GE(block.Length, 1);
      days += block.Length;
      wrapped += block.Start + block.Length > 1000;
    }
    ASSERT_EQ(days, 1000) << b;
  }
  EXPECT_GT(wrapped, 0);  // the fixture does wrap, so the next test reads wrapped blocks
  // Starts uniform on 0..999: their mean within four standard errors (about 30,000 starts) of 499.5.
  EXPECT_NEAR(starts / static_cast<double>(r.Blocks.size()), 499.5, 7.0);

  // The same seed, the same replicates; another seed, others.
  const Resamples again = StationaryBootstrap(1000, 10, 300, 42);
  ASSERT_EQ(again.Blocks.size(), r.Blocks.size());
  for (size_t i = 0; i < r.Blocks.size(); ++i) {
    ASSERT_EQ(again.Blocks[i].Start, r.Blocks[i].Start) << i;
    ASSERT_EQ(again.Blocks[i].Length, r.Blocks[i].Length) << i;
  }
  EXPECT_EQ(again.First, r.First);
  EXPECT_NE(ExpandReplicate(StationaryBootstrap(1000, 10, 1, 43), 0), ExpandReplicate(r, 0));

  EXPECT_EQ(StationaryBootstrap(50, 1, 0, 1).Replicates(), 0);
  EXPECT_THROW(StationaryBootstrap(0, 10, 5, 1), std::invalid_argument);
  EXPECT_THROW(StationaryBootstrap(100, 0.5, 5, 1), std::invalid_argument);
  EXPECT_THROW(StationaryBootstrap(100, 10, -1, 1), std::invalid_argument);
}

TEST(Bootstrap, BlockLengthsAreGeometricWithMeanL) {
  const struct {
    double mean_block;
  } cases[] = {{1}, {4}, {10}, {25}};
  for (const auto& c : cases) {
    const Resamples r = StationaryBootstrap(6300, c.mean_block, 200, 7);
    // A replicate's last block is cut to the days still missing: only the others show the law.
    double sum = 0, ones = 0, count = 0;
    for (int b = 0; b < r.Replicates(); ++b) {
      const auto blocks = r.Replicate(b);
      for (size_t i = 0; i + 1 < blocks.size(); ++i) {
        sum += blocks[i].Length;
        ones += blocks[i].Length == 1;
        ++count;
      }
    }
    ASSERT_GT(count, 1000);
    EXPECT_NEAR(sum / count, c.mean_block, 0.03 * c.mean_block) << c.mean_block;
    EXPECT_NEAR(ones / count, 1 / c.mean_block, 0.1 / c.mean_block) << c.mean_block;  // P(1) = p
  }
}

TEST(Bootstrap, ReplicateMeanFromBlocksIsTheMeanOfItsDays) {
  const auto series = Excess(1, 777, {0.001}, 9)[0];
  const Resamples r = StationaryBootstrap(777, 30, 40, 5);
  const BootstrapMeans m = BootstrapMeansOf(r, series);
  ASSERT_EQ(m.Replicates.size(), 40u);
  double sum = 0;
  for (double x : series) sum += x;
  EXPECT_DOUBLE_EQ(m.Observed, sum / 777);
  for (int b = 0; b < r.Replicates(); ++b) {
    const std::vector<int32_t> days = ExpandReplicate(r, b);
    ASSERT_EQ(days.size(), 777u);
    double expanded = 0;
    for (int32_t d : days) expanded += series[static_cast<size_t>(d)];
    EXPECT_NEAR(m.Replicates[static_cast<size_t>(b)], expanded / 777, 1e-15) << b;
  }
  EXPECT_THROW(BootstrapMeansOf(r, std::vector<double>(776)), std::invalid_argument);
}

TEST(Bootstrap, PlantedEdgeIsFoundAndKeptAlone) {
  // Configuration 3 earns 0.4 % a day over the benchmark (daily Sharpe about 0.35), 29 earn
  // nothing, and two lose: RC and SPA at their floor, StepM keeps configuration 3 only.
  std::vector<double> edges(32, 0.0);
  edges[3] = 0.004;
  edges[30] = edges[31] = -0.003;
  const int days = 1000, replicates = 499;
  const Resamples r = StationaryBootstrap(days, 10, replicates, 20260101);
  const auto means = Means(r, Excess(32, days, edges, 4));
  const double floor = 1.0 / (replicates + 1);
  const RealityCheckResult rc = RealityCheck(means, days);
  EXPECT_EQ(rc.P, floor);
  EXPECT_NEAR(rc.Statistic, std::sqrt(days) * means[3].Observed, 1e-15);
  const SpaResult spa = SuperiorPredictiveAbility(means, days);
  EXPECT_EQ(spa.Lower, floor);
  EXPECT_EQ(spa.Consistent, floor);
  EXPECT_EQ(spa.Upper, floor);
  EXPECT_EQ(StepDown(means), std::vector<int>{3});
}

TEST(Bootstrap, PureNoiseIsNotSignificant) {
  // Twenty universes of 40 configurations with no edge: the tests about hold their 5 % level (at
  // most three of twenty below 0.05, where one is expected) and StepM keeps a configuration in as
  // few. (Studentizing by the bootstrap's own scale, which is itself an estimate, makes SPA and
  // StepM reject more often than 5 % in short series: 7 to 9 % at 750 days in simulation.)
  int rc_small = 0, spa_small = 0, stepm_any = 0;
  double rc_sum = 0;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    const int days = 750;
    const Resamples r = StationaryBootstrap(days, 10, 199, seed);
    const auto means = Means(r, Excess(40, days, {}, 1000 + seed));
    const RealityCheckResult rc = RealityCheck(means, days);
    const SpaResult spa = SuperiorPredictiveAbility(means, days);
    rc_sum += rc.P;
    rc_small += rc.P < 0.05;
    spa_small += spa.Consistent < 0.05;
    stepm_any += !StepDown(means).empty();
    EXPECT_LE(spa.Lower, spa.Consistent) << seed;
    EXPECT_LE(spa.Consistent, spa.Upper) << seed;
  }
  EXPECT_LE(rc_small, 3);
  EXPECT_LE(spa_small, 3);
  EXPECT_LE(stepm_any, 3);
  EXPECT_GT(rc_sum / 20, 0.25);
}

TEST(Bootstrap, TestsAgreeWithAnIndependentComputation) {
  // Configurations whose means straddle zero and the consistent threshold, so that the three SPA
  // p-values differ, and one flat configuration (no scale: left out of SPA and StepM).
  std::vector<double> edges = {0.0012, 0.0009, 0.0, -0.0002, -0.0006, -0.002, 0.0007, 0.0001};
  const int days = 500;
  const Resamples r = StationaryBootstrap(days, 5, 299, 77);
  auto series = Excess(9, days, edges, 6);
  std::fill(series[8].begin(), series[8].end(), 0.0);
  const auto means = Means(r, series);
  nlohmann::json observed = nlohmann::json::array(), replicated = nlohmann::json::array();
  for (const auto& m : means) {
    observed.push_back(m.Observed);
    replicated.push_back(m.Replicates);
  }
  const auto want = testing::RunBatteryOracle(
      {{"moments", {1.0, 2.0}},
       {"closed", nlohmann::json::array()},
       {"pbo", {{"returns", {{1.0, 2.0}, {2.0, 1.0}}}, {"blocks", 2}}},
       {"bootstrap", {{"observed", observed}, {"replicates", replicated}, {"days", days}, {"alpha", 0.05}}}});

  EXPECT_DOUBLE_EQ(RealityCheck(means, days).P, want["reality_check"].get<double>());
  const SpaResult spa = SuperiorPredictiveAbility(means, days);
  EXPECT_DOUBLE_EQ(spa.Lower, want["spa"]["lower"].get<double>());
  EXPECT_DOUBLE_EQ(spa.Consistent, want["spa"]["consistent"].get<double>());
  EXPECT_DOUBLE_EQ(spa.Upper, want["spa"]["upper"].get<double>());
  EXPECT_LT(spa.Lower, spa.Upper);  // the fixture does tell the recentrings apart
  EXPECT_EQ(StepDown(means), want["stepm"].get<std::vector<int>>());
}

TEST(Bootstrap, StepDownGainsFromWhatItRejects) {
  // Twenty configurations with a large edge, twenty with none and one, the last, whose mean is
  // 2.93 standard errors: above what the best of 21 centred replicates reaches 95 % of the
  // time (about 2.8), below what the best of 41 does (about 3.0). The first step rejects the
  // twenty only; the second, without them, rejects the last as well.
  const int days = 1000, replicates = 999;
  std::vector<double> edges(20, 0.005);
  auto series = Excess(41, days, edges, 12);
  // The means of the last 21 set exactly: 0 for the twenty, so that none of them passes by luck.
  for (size_t k = 20; k < series.size(); ++k) {
    double mean = 0;
    for (double x : series[k]) mean += x / days;
    double squares = 0;
    for (double x : series[k]) squares += (x - mean) * (x - mean);
    const double target = k == 40 ? 2.93 * std::sqrt(squares / (days - 1)) / std::sqrt(days) : 0.0;
    for (double& x : series[k]) x += target - mean;
  }
  const Resamples r = StationaryBootstrap(days, 2, replicates, 31);
  const auto means = Means(r, series);

  std::vector<int> want(20);
  for (int k = 0; k < 20; ++k) want[static_cast<size_t>(k)] = k;
  want.push_back(40);
  EXPECT_EQ(StepDown(means), want);
  // The fixture does need the second step: against all 41, the last does not survive at 5 %.
  std::vector<double> maxima(replicates, -1e300);
  std::vector<double> sd(means.size());
  for (size_t k = 0; k < means.size(); ++k) {
    double m = 0, s = 0;
    for (double x : means[k].Replicates) m += x / replicates;
    for (double x : means[k].Replicates) s += (x - m) * (x - m) / replicates;
    sd[k] = std::sqrt(s);
    for (int b = 0; b < replicates; ++b)
      maxima[static_cast<size_t>(b)] =
          std::max(maxima[static_cast<size_t>(b)], (means[k].Replicates[static_cast<size_t>(b)] - means[k].Observed) / sd[k]);
  }
  const double z = means[40].Observed / sd[40];
  const auto above = std::count_if(maxima.begin(), maxima.end(), [&](double m) { return m >= z; });
  EXPECT_GT((1.0 + static_cast<double>(above)) / (replicates + 1), 0.05);
}

TEST(Bootstrap, EdgeCasesOfTheTests) {
  const int days = 300;
  const Resamples r = StationaryBootstrap(days, 10, 99, 3);
  // Every configuration loses: T = 0, which every replicate reaches, so the SPA p-values are 1.
  const auto losing = Means(r, Excess(5, days, {-0.01, -0.01, -0.01, -0.01, -0.01}, 2));
  const SpaResult spa = SuperiorPredictiveAbility(losing, days);
  EXPECT_EQ(spa.Statistic, 0);
  EXPECT_EQ(spa.Upper, 1);
  EXPECT_EQ(spa.Lower, 1);
  EXPECT_TRUE(StepDown(losing).empty());

  // Only flat configurations: nothing has a scale.
  const auto flat = Means(r, {std::vector<double>(days, 0.0)});
  EXPECT_TRUE(std::isnan(SuperiorPredictiveAbility(flat, days).Consistent));
  EXPECT_TRUE(StepDown(flat).empty());
  EXPECT_EQ(RealityCheck(flat, days).Statistic, 0);

  EXPECT_TRUE(std::isnan(RealityCheck({}, days).P));
  const Resamples none = StationaryBootstrap(days, 10, 0, 3);
  EXPECT_TRUE(std::isnan(RealityCheck(Means(none, Excess(2, days, {}, 1)), days).P));
  EXPECT_THROW(StepDown(losing, 0), std::invalid_argument);
  auto uneven = losing;
  uneven[1].Replicates.pop_back();
  EXPECT_THROW(RealityCheck(uneven, days), std::invalid_argument);
}

}  // namespace
}  // namespace sd::stats
