// Trading positions: costs day by day, a portfolio of series with different spans, the figures of
// a return series worked by hand, and positions that no price of their own day can move.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

#include "backtest/backtest.h"

namespace sd::backtest {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using prices::Date;

// Weekday closes of a seeded walk over [first, last].
study::StudySeries Walk(const std::string& label, Date first, Date last, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> step(0.0, 0.01);
  study::StudySeries s;
  s.Label = label;
  double price = 40;
  for (Date d = first; d <= last; d += std::chrono::days{1}) {
    const unsigned w = std::chrono::weekday{d}.c_encoding();
    if (w == 0 || w == 6) continue;
    s.Prices.Dates.push_back(d);
    s.Prices.Prices.push_back(price);
    price *= std::exp(step(gen));
  }
  return s;
}

study::StudySeries Fixed(std::vector<Date> dates, std::vector<double> closes) {
  study::StudySeries s;
  s.Label = "fixed";
  s.Prices.Dates = std::move(dates);
  s.Prices.Prices = std::move(closes);
  return s;
}

const Date kD1 = year{2020} / month{3} / day{2};
Date Day(int i) { return kD1 + std::chrono::days{i}; }

TEST(Trade, CostsAreChargedOnEveryChangeOfPositionOnItsDay) {
  const std::vector<study::StudySeries> one = {
      Fixed({Day(0), Day(1), Day(2), Day(3), Day(4), Day(5)}, {100, 102, 99, 99, 101, 100})};
  // Rows: 0 (no return) then in long, long, flat, short, long: changes 1, 0, 1, 1, 2.
  const Positions p = {{0, 1, 1, 0, -1, 1}};
  const std::vector<Date> calendar = CalendarOf(one);
  ASSERT_EQ(calendar.size(), 5u);
  const Trade t = TradePositions(one, p, calendar, 10);
  const double r[] = {102.0 / 100 - 1, 99.0 / 102 - 1, 0, 101.0 / 99 - 1, 100.0 / 101 - 1};
  const double change[] = {1, 0, 1, 1, 2};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(t.Gross[i], p[0][i + 1] * r[i]);
    EXPECT_DOUBLE_EQ(t.Cost[i], 0.001 * change[i]);
    EXPECT_DOUBLE_EQ(t.Net[i], t.Gross[i] - 0.001 * change[i]);
  }
  const Trade gross = TradePositions(one, p, calendar, 0);
  EXPECT_EQ(gross.Net, t.Gross);
  EXPECT_EQ(gross.Net, gross.Gross);
  // Turnover a year: 5 units over 5 days.
  EXPECT_DOUBLE_EQ(t.Figures.TurnoverAnnual, 252.0);
}

TEST(Trade, APortfolioIsTheMeanOfTheSeriesThatHaveAReturnThatDay) {
  const std::vector<study::StudySeries> two = {Fixed({Day(0), Day(1), Day(2), Day(3)}, {10, 11, 11, 12.1}),
                                               Fixed({Day(2), Day(3), Day(4)}, {50, 45, 54})};
  const Positions p = {{0, 1, 1, 1}, {0, -1, 1}};
  const std::vector<Date> calendar = CalendarOf(two);
  ASSERT_EQ(calendar, (std::vector<Date>{Day(1), Day(2), Day(3), Day(4)}));
  const Trade t = TradePositions(two, p, calendar, 100);
  // Day 1: only the first (entering); day 3: both, the second entering short; day 4: only the
  // second, turning long.
  EXPECT_NEAR(t.Gross[0], 0.1, 1e-15);
  EXPECT_DOUBLE_EQ(t.Cost[0], 0.01);
  EXPECT_DOUBLE_EQ(t.Gross[1], 0.0);
  EXPECT_NEAR(t.Gross[2], (0.1 + 0.1) / 2, 1e-15);
  EXPECT_DOUBLE_EQ(t.Position[2], 0.0);
  EXPECT_DOUBLE_EQ(t.Cost[2], 0.01 / 2);
  EXPECT_NEAR(t.Gross[3], 0.2, 1e-15);
  EXPECT_DOUBLE_EQ(t.Cost[3], 0.02);
}

TEST(Metrics, FiguresOfAReturnSeriesWorkedByHand) {
  const std::vector<Date> dates = {Day(0), Day(1), Day(2), Day(3), Day(4), Day(5)};
  const std::vector<double> net = {0.1, -0.2, 0.05, 0.0, 0.1, -0.05};
  const std::vector<double> position = {1, 1, 1, 0, -1, -1};
  const Metrics m = MetricsOf(net, position, dates);
  EXPECT_EQ(m.Days, 6);
  const double mean = 0.0;
  double ss = 0, m3 = 0, m4 = 0;
  for (double r : net) {
    ss += (r - mean) * (r - mean);
    m3 += std::pow(r - mean, 3);
    m4 += std::pow(r - mean, 4);
  }
  const double sd = std::sqrt(ss / 5);
  EXPECT_NEAR(m.Mean, mean, 1e-17);
  EXPECT_NEAR(m.Sharpe, mean / sd, 1e-15);
  EXPECT_NEAR(m.Volatility, sd * std::sqrt(252.0), 1e-15);
  EXPECT_NEAR(m.Skewness, (m3 / 6) / std::pow(ss / 6, 1.5), 1e-12);
  EXPECT_NEAR(m.Kurtosis, (m4 / 6) / std::pow(ss / 6, 2), 1e-12);
  // Equity 1.1, 0.88, 0.924, 0.924, 1.0164, 0.96558: the peak of day 0, the trough of day 1.
  EXPECT_NEAR(m.MaxDrawdown, 0.2, 1e-15);
  EXPECT_EQ(m.DrawdownPeak, Day(0));
  EXPECT_EQ(m.DrawdownTrough, Day(1));
  EXPECT_NEAR(m.AnnualReturn, std::pow(1.1 * 0.8 * 1.05 * 1.1 * 0.95, 252.0 / 6) - 1, 1e-9);
  // Changes 1, 0, 0, 1, 1, 0 over 6 days.
  EXPECT_DOUBLE_EQ(m.TurnoverAnnual, 3.0 / 6 * 252);
  EXPECT_DOUBLE_EQ(m.Exposure, 5.0 / 6);
  EXPECT_DOUBLE_EQ(m.HitRate, 3.0 / 5);
  // A series never in the market has no hit rate and no Sharpe.
  const Metrics flat = MetricsOf(std::vector<double>(6, 0.0), std::vector<double>(6, 0.0), dates);
  EXPECT_TRUE(std::isnan(flat.Sharpe));
  EXPECT_TRUE(std::isnan(flat.HitRate));
  EXPECT_EQ(flat.MaxDrawdown, 0);
}

TEST(Positions, NoPriceOfTheDayOrLaterMovesThatDaysPosition) {
  const std::vector<Configuration> configs =
      ExpandRules({"event:lunation:new:hold=1|3:side=long|short", "state:lunar:new-half:side=long|long-short",
                   "event:ingress:1:1", "state:retrograde:2"});
  const std::vector<study::StudySeries> base = {Walk("a", year{2019} / month{1} / day{2}, year{2020} / month{6} / day{30}, 7),
                                                Walk("b", year{2019} / month{4} / day{1}, year{2020} / month{12} / day{31}, 8)};
  BacktestSettings settings;
  const std::vector<Positions> before = PositionsOf(base, configs, settings);
  // Every lunation rule is in the market on some days: the check below compares something.
  for (size_t c = 0; c < configs.size(); ++c) {
    double in = 0;
    for (double x : before[c][0]) in += std::fabs(x);
    if (configs[c].Target.rfind("lunation", 0) == 0 || configs[c].Target == "state:lunar:new-half") {
      EXPECT_GT(in, 0) << configs[c].Id;
    }
  }
  // From day t on, the prices of a wholly different walk: positions up to and including t stay.
  for (size_t t : {size_t{1}, size_t{60}, size_t{200}}) {
    std::vector<study::StudySeries> altered = base;
    for (study::StudySeries& s : altered)
      for (size_t i = t; i < s.Prices.Prices.size(); ++i) s.Prices.Prices[i] *= 1.5 + 0.3 * std::sin(static_cast<double>(i));
    const std::vector<Positions> after = PositionsOf(altered, configs, settings);
    for (size_t c = 0; c < configs.size(); ++c)
      for (size_t s = 0; s < base.size(); ++s)
        for (size_t i = 0; i <= t; ++i)
          ASSERT_EQ(after[c][s][i], before[c][s][i]) << configs[c].Id << " series " << s << " row " << i;
  }
}

TEST(Positions, EventsHoldForTheirDaysAndStatesFillTheirRuns) {
  const std::vector<study::StudySeries> one = {Walk("a", year{2021} / month{1} / day{4}, year{2021} / month{12} / day{31}, 3)};
  const std::vector<Configuration> configs = ExpandRules(
      {"event:lunation:new:hold=1|4:side=long|short", "state:lunar:new-half:side=long|short|long-short"});
  const std::vector<Positions> p = PositionsOf(one, configs, {});
  const auto& h1 = p[0][0], &h1s = p[1][0], &h4 = p[2][0];
  int starts = 0;
  for (size_t t = 1; t < h1.size(); ++t) {
    EXPECT_EQ(h1s[t], -h1[t]);
    if (h1[t] == 1) {
      ++starts;
      for (size_t k = t; k < std::min(h4.size(), t + 4); ++k) EXPECT_EQ(h4[k], 1) << k;
    }
  }
  // Twelve or thirteen new moons fall in a year.
  EXPECT_GE(starts, 12);
  EXPECT_LE(starts, 13);
  const auto& in = p[4][0], &out = p[5][0], &both = p[6][0];
  int days_in = 0;
  for (size_t t = 1; t < in.size(); ++t) {
    EXPECT_TRUE(in[t] == 0 || in[t] == 1);
    EXPECT_EQ(out[t], -in[t]);
    EXPECT_EQ(both[t], in[t] == 1 ? 1 : -1);
    days_in += in[t] == 1;
  }
  // The new half is half of the days, give or take.
  EXPECT_GT(days_in, static_cast<int>(in.size()) * 2 / 5);
  EXPECT_LT(days_in, static_cast<int>(in.size()) * 3 / 5);
  EXPECT_EQ(in[0], 0);
  EXPECT_EQ(both[0], 0);
}

}  // namespace
}  // namespace sd::backtest
