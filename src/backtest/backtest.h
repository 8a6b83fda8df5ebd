#pragma once
// Trading the rules of a backtest over a universe of price series, net of costs. The sky is known
// in advance, so a position on day t may rest on the sky at any moment; it rests on no price at
// all (the rules are of the sky alone), so it cannot see day t's close. Each position earns day
// t's close-to-close simple return.
#include <string>
#include <vector>

#include "backtest/rules.h"
#include "prices/prices.h"
#include "study/study.h"

namespace sd::backtest {

struct BacktestSettings {
  double Zone = 0;       // packed hours east: the local day of an event
  double CostBps = 5;    // charged per unit of position change, on the day of the change
  int Threads = 1;
};

// What one daily return series did; every figure net of what went into it.
struct Metrics {
  int Days = 0;
  double Mean = 0;          // daily
  double Sharpe = 0;        // mean / sample sd, daily; NaN when the sd is 0
  double SharpeAnnual = 0;  // Sharpe * sqrt(252)
  double AnnualReturn = 0;  // (prod(1 + r))^(252 / days) - 1
  double Volatility = 0;    // sample sd * sqrt(252)
  double MaxDrawdown = 0;   // largest fall of the equity from its running peak, as a share of the peak
  prices::Date DrawdownPeak{}, DrawdownTrough{};  // the peak's day (the first day when the peak is the start) and the trough's
  double TurnoverAnnual = 0;  // sum |change of position| / days * 252
  double Exposure = 0;        // share of days with a position
  double HitRate = 0;         // share of the days with a position whose return is above zero; NaN without any
  double Skewness = 0;        // m3 / m2^1.5 of the daily returns (population moments)
  double Kurtosis = 0;        // m4 / m2^2, not excess
};

// One series of positions as traded, day by day over the backtest's calendar.
struct Trade {
  std::vector<double> Position;  // the mean position of the series that have a return that day
  std::vector<double> Gross, Cost, Net;
  Metrics Figures;
};

struct ConfigurationResult {
  Configuration Config;
  Trade Traded;
};

struct BacktestResult {
  std::vector<prices::Date> Dates;  // every day on which some series has a return
  std::vector<ConfigurationResult> Configurations;
  Trade Benchmark;                  // long every series on every day it has a return
};

// Each series' position on each of its rows (row 0, which has no return, always 0), from the sky
// alone: the days of the configuration's event family or state as the event study finds them.
using Positions = std::vector<std::vector<double>>;

// The positions of every configuration over the series. Throws std::invalid_argument for a rule
// the study knows no family or state of.
std::vector<Positions> PositionsOf(const std::vector<study::StudySeries>& series, const std::vector<Configuration>& configs,
                                   const BacktestSettings& settings);

// Trading given positions: each series' return on its row t is C_t / C_(t-1) - 1 and its cost
// there cost * |p_t - p_(t-1)| (p_0 = 0, so the first position is bought on its day); the
// portfolio's gross, cost and net on a day are the means over the series with a return that day.
Trade TradePositions(const std::vector<study::StudySeries>& series, const Positions& positions,
                     const std::vector<prices::Date>& calendar, double cost_bps);

Metrics MetricsOf(const std::vector<double>& net, const std::vector<double>& position,
                  const std::vector<prices::Date>& dates);

// The days on which some series has a return, in order.
std::vector<prices::Date> CalendarOf(const std::vector<study::StudySeries>& series);

BacktestResult RunBacktest(const std::vector<study::StudySeries>& series, const std::vector<Configuration>& configs,
                           const BacktestSettings& settings);

}  // namespace sd::backtest
