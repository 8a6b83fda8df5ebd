#include "stats/overfitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <random>
#include <set>
#include <stdexcept>

#include "battery_oracle.h"

namespace sd::stats {
namespace {

// Daily returns of `configurations` series: noise of sd 1 %, plus `edge` a day on series 0.
std::vector<std::vector<double>> Returns(int configurations, int days, double edge, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> normal(0, 0.01);
  std::vector<std::vector<double>> r(static_cast<size_t>(configurations), std::vector<double>(static_cast<size_t>(days)));
  for (auto& series : r)
    for (double& x : series) x = normal(gen);
  for (double& x : r[0]) x += edge;
  return r;
}

std::vector<std::vector<BlockMoment>> Summaries(const std::vector<std::vector<double>>& returns, int blocks) {
  std::vector<std::vector<BlockMoment>> out;
  for (const auto& r : returns) out.push_back(BlockMomentsOf(r, blocks));
  return out;
}

TEST(Overfitting, ExpectedMaximumOfNormalDraws) {
  // The deflated-Sharpe paper's figures.
  const struct {
    int64_t trials;
    double expected;
  } cases[] = {{10, 1.5746}, {100, 2.5306}, {1000, 3.2551}};
  for (const auto& c : cases) EXPECT_NEAR(ExpectedMaxOfNormals(c.trials), c.expected, 5e-5) << c.trials;
  EXPECT_EQ(ExpectedMaxOfNormals(1), 0);
  EXPECT_THROW(ExpectedMaxOfNormals(0), std::invalid_argument);
}

TEST(Overfitting, PublishedDeflatedSharpeExample) {
  // Bailey and López de Prado (2014): 100 trials, 1250 days, annual Sharpe 2.5 and annual
  // variance of the trials' Sharpe ratios 0.5 at 250 days a year, skewness -3, kurtosis 10.
  const double sharpe = 2.5 / std::sqrt(250.0), variance = 0.5 / 250;
  const double sr0 = ExpectedMaxSharpe(variance, 100);
  EXPECT_NEAR(sr0, 0.113172, 5e-7);
  EXPECT_NEAR(DeflatedSharpe(sharpe, variance, 100, 1250, -3, 10), 0.9004, 5e-5);
  EXPECT_DOUBLE_EQ(DeflatedSharpe(sharpe, variance, 100, 1250, -3, 10), ProbabilisticSharpe(sharpe, sr0, 1250, -3, 10));
  // The best Sharpe would have needed about 2051 days to be significant against SR0 at 95 %.
  EXPECT_NEAR(MinTrackRecordDays(sharpe, sr0, -3, 10), 2051.27, 0.01);
  EXPECT_NEAR(DaysToYears(MinTrackRecordDays(sharpe, sr0, -3, 10)), 2051.27 / 252, 1e-4);
}

TEST(Overfitting, ClosedFormsAgreeWithScipy) {
  // A skewed, heavy-tailed series: exponential draws less their mean, with a drift.
  std::mt19937_64 gen(11);
  std::exponential_distribution<double> expo(80);
  std::vector<double> x(733);
  for (double& v : x) v = 0.0004 + expo(gen) - 1.0 / 80;
  nlohmann::json closed = nlohmann::json::array();
  const struct {
    double sharpe, benchmark, days, skewness, kurtosis, variance;
    int64_t trials;
  } cases[] = {{0.158, 0.02, 1250, -3, 10, 0.002, 100},
               {0.05, 0, 6300, 0.4, 4.5, 0.0001, 1000},
               {0.12, -0.01, 300, 1.5, 7, 0.0011, 7},
               {0.3, 0.1, 40, 0, 3, 0.01, 2}};
  for (const auto& c : cases)
    closed.push_back({{"sharpe", c.sharpe}, {"benchmark", c.benchmark}, {"days", c.days}, {"skewness", c.skewness},
                      {"kurtosis", c.kurtosis}, {"trials", c.trials}, {"variance", c.variance}});
  const auto want = testing::RunBatteryOracle(
      {{"moments", x}, {"closed", closed}, {"pbo", {{"returns", Returns(2, 4, 0, 1)}, {"blocks", 2}}},
       {"bootstrap", {{"observed", {0.0}}, {"replicates", {{0.0, 0.1}}}, {"days", 10}, {"alpha", 0.05}}}});

  const ReturnMoments m = MomentsOf(x);
  EXPECT_EQ(m.Days, 733);
  EXPECT_NEAR(m.Sharpe, want["moments"]["sharpe"].get<double>(), 1e-12);
  EXPECT_NEAR(m.Skewness, want["moments"]["skewness"].get<double>(), 1e-10);
  EXPECT_NEAR(m.Kurtosis, want["moments"]["kurtosis"].get<double>(), 1e-9);
  EXPECT_GT(m.Skewness, 1);  // the fixture is skewed, so a skewness of the wrong sign would show

  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const auto& w = want["closed"][i];
    EXPECT_NEAR(ExpectedMaxOfNormals(c.trials), w["emax"].get<double>(), 1e-12) << i;
    const double sr0 = ExpectedMaxSharpe(c.variance, c.trials);
    EXPECT_NEAR(sr0, w["sr0"].get<double>(), 1e-12) << i;
    EXPECT_NEAR(ProbabilisticSharpe(c.sharpe, c.benchmark, c.days, c.skewness, c.kurtosis), w["psr"].get<double>(),
                1e-12)
        << i;
    EXPECT_NEAR(DeflatedSharpe(c.sharpe, c.variance, c.trials, c.days, c.skewness, c.kurtosis),
                w["dsr"].get<double>(), 1e-12)
        << i;
    EXPECT_NEAR(MinTrackRecordDays(c.sharpe, sr0, c.skewness, c.kurtosis), w["mintrl"].get<double>(),
                1e-9 * w["mintrl"].get<double>())
        << i;
  }
}

TEST(Overfitting, WhereAFigureDoesNotExist) {
  EXPECT_TRUE(std::isnan(MomentsOf({}).Mean));
  const ReturnMoments one = MomentsOf({0.01});
  EXPECT_EQ(one.Mean, 0.01);
  EXPECT_TRUE(std::isnan(one.Sd));
  EXPECT_TRUE(std::isnan(one.Sharpe));
  const ReturnMoments flat = MomentsOf({0, 0, 0, 0});
  EXPECT_EQ(flat.Sd, 0);
  EXPECT_TRUE(std::isnan(flat.Sharpe));
  EXPECT_TRUE(std::isnan(flat.Skewness));
  EXPECT_TRUE(std::isnan(flat.Kurtosis));
  EXPECT_TRUE(std::isnan(SharpeVariance({0.1})));
  EXPECT_DOUBLE_EQ(SharpeVariance({0.1, 0.2, 0.3}), 0.01);

  // A best Sharpe at or below what N tries give by chance is significant at no length.
  EXPECT_EQ(MinTrackRecordDays(0.05, 0.05, 0, 3), std::numeric_limits<double>::infinity());
  EXPECT_EQ(MinTrackRecordDays(0.01, 0.05, 0, 3), std::numeric_limits<double>::infinity());
  // A skewness that drives the estimator's variance below zero has no answer.
  EXPECT_TRUE(std::isnan(MinTrackRecordDays(0.5, 0, 5, 3)));
  EXPECT_TRUE(std::isnan(ProbabilisticSharpe(0.5, 0, 100, 5, 3)));
  EXPECT_TRUE(std::isnan(ProbabilisticSharpe(0.1, 0, 1, 0, 3)));
  EXPECT_TRUE(std::isnan(ExpectedMaxSharpe(-1e-9, 10)));
  EXPECT_THROW(MinTrackRecordDays(0.1, 0, 0, 3, 1.0), std::invalid_argument);
}

TEST(Overfitting, BlocksAndSplits) {
  // 103 days in 4 blocks of 25, the last taking the 3 left over.
  EXPECT_EQ(BlockBounds(103, 4), (std::vector<int64_t>{0, 25, 50, 75, 103}));
  EXPECT_EQ(BlockBounds(4, 4), (std::vector<int64_t>{0, 1, 2, 3, 4}));
  EXPECT_THROW(BlockBounds(100, 5), std::invalid_argument);
  EXPECT_THROW(BlockBounds(100, 0), std::invalid_argument);
  EXPECT_THROW(BlockBounds(3, 4), std::invalid_argument);
  EXPECT_THROW(CscvSplits(32), std::invalid_argument);

  const std::vector<BlockMoment> m = BlockMomentsOf({1, 2, 3, 4, 5, 6, 7}, 2);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].Count, 3);
  EXPECT_EQ(m[0].Sum, 6);
  EXPECT_EQ(m[0].SumSquares, 14);
  EXPECT_EQ(m[1].Count, 4);
  EXPECT_EQ(m[1].Sum, 22);
  EXPECT_EQ(m[1].SumSquares, 126);

  // Lexicographic order of the chosen blocks: {0,1} {0,2} {0,3} {1,2} {1,3} {2,3}.
  EXPECT_EQ(CscvSplits(4), (std::vector<uint32_t>{0b0011, 0b0101, 0b1001, 0b0110, 0b1010, 0b1100}));
  const std::vector<uint32_t> splits = CscvSplits(16);
  EXPECT_EQ(splits.size(), 12870u);
  EXPECT_EQ(std::set<uint32_t>(splits.begin(), splits.end()).size(), 12870u);
  for (uint32_t s : splits) ASSERT_EQ(std::bitset<32>(s).count(), 8u) << s;
}

TEST(Overfitting, PboAgreesWithScipyFromTheRawHalves) {
  // Seven configurations over 203 days in 6 blocks (the last 3 days longer): 20 splits. The
  // fourth has an edge and the fifth is the same series (ties for the rank); the last is flat.
  auto r = Returns(7, 203, 0, 5);
  for (double& x : r[3]) x += 0.002;
  r[4] = r[3];
  std::fill(r[6].begin(), r[6].end(), 0.0);
  const auto want = testing::RunBatteryOracle(
      {{"moments", {1.0, 2.0}}, {"closed", nlohmann::json::array()}, {"pbo", {{"returns", r}, {"blocks", 6}}},
       {"bootstrap", {{"observed", {0.0}}, {"replicates", {{0.0, 0.1}}}, {"days", 10}, {"alpha", 0.05}}}});

  const OverfittingResult got = ProbabilityOfOverfitting(Summaries(r, 6));
  const auto& logits = want["pbo"]["logits"];
  ASSERT_EQ(got.Logits.size(), logits.size());
  ASSERT_EQ(got.Logits.size(), 20u);
  for (size_t i = 0; i < logits.size(); ++i) EXPECT_NEAR(got.Logits[i], logits[i].get<double>(), 1e-12) << i;
  EXPECT_DOUBLE_EQ(got.Pbo, want["pbo"]["pbo"].get<double>());
  // The copy never wins a split from its original, and a tie's half rank shows in the logits.
  EXPECT_EQ(std::count(got.Chosen.begin(), got.Chosen.end(), 4), 0);
  EXPECT_GT(std::count(got.Chosen.begin(), got.Chosen.end(), 3), 0);
}

TEST(Overfitting, PboSeesSkillAndLuck) {
  // One configuration of daily Sharpe 0.2 among 49 of none: it is best in nearly every half and
  // best again out of it.
  const OverfittingResult skill = ProbabilityOfOverfitting(Summaries(Returns(50, 2000, 0.002, 3), 16));
  EXPECT_LT(skill.Pbo, 0.05);
  EXPECT_GT(std::count(skill.Chosen.begin(), skill.Chosen.end(), 0), 12000);
  // None with an edge: the best in sample lands anywhere out of sample, PBO about one half.
  double sum = 0;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    const OverfittingResult luck = ProbabilityOfOverfitting(Summaries(Returns(50, 1000, 0, 100 + seed), 8));
    ASSERT_EQ(luck.Logits.size(), 70u);
    sum += luck.Pbo;
  }
  EXPECT_GT(sum / 8, 0.3);
  EXPECT_LT(sum / 8, 0.7);
}

TEST(Overfitting, OneConfigurationsSummaryIsItsOwn) {
  // However the configurations are dealt and in which order they arrive, each one's summary and
  // the split's figures are the same: reversing them reverses the choices and keeps every logit
  // to the bit.
  auto r = Returns(9, 500, 0.0005, 8);
  const OverfittingResult forward = ProbabilityOfOverfitting(Summaries(r, 8));
  std::reverse(r.begin(), r.end());
  const OverfittingResult backward = ProbabilityOfOverfitting(Summaries(r, 8));
  ASSERT_EQ(forward.Logits.size(), backward.Logits.size());
  for (size_t i = 0; i < forward.Logits.size(); ++i) {
    EXPECT_EQ(forward.Logits[i], backward.Logits[i]) << i;
    EXPECT_EQ(forward.Chosen[i], 8 - backward.Chosen[i]) << i;
  }
  EXPECT_TRUE(std::isnan(ProbabilityOfOverfitting(Summaries(Returns(1, 100, 0, 1), 4)).Pbo));
  EXPECT_THROW(ProbabilityOfOverfitting({BlockMomentsOf(r[0], 8), BlockMomentsOf(r[1], 4)}), std::invalid_argument);
}

}  // namespace
}  // namespace sd::stats
