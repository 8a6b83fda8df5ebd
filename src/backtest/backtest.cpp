#include "backtest/backtest.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "stats/parallel.h"
#include "stats/statistics.h"

namespace sd::backtest {

namespace {

constexpr double kTradingDays = 252;

double Signed(Side s) { return s == Side::kShort ? -1.0 : 1.0; }

}  // namespace

std::vector<Positions> PositionsOf(const std::vector<study::StudySeries>& series, const std::vector<Configuration>& configs,
                                   const BacktestSettings& settings) {
  // The study finds the event days and the state days; asked for no null, it does no more.
  study::StudySettings find;
  find.Zone = settings.Zone;
  find.Window = 0;  // every event day with a return is kept
  find.Horizon = 1;
  find.Permutations = 0;
  find.RandomNatal = 0;
  find.Threads = settings.Threads;
  for (const Configuration& c : configs)
    if (std::find(find.Families.begin(), find.Families.end(), c.Target) == find.Families.end())
      find.Families.push_back(c.Target);
  const study::StudyResult found = study::RunStudyShard(series, find, 0, 1).Observed;
  std::map<std::string, const study::FamilyResult*> families;
  std::map<std::string, const study::StateResult*> states;
  for (const study::FamilyResult& f : found.Families) families[f.Fam.Id] = &f;
  for (const study::StateResult& s : found.States) states[s.Fam.Id] = &s;

  std::vector<Positions> out;
  for (const Configuration& c : configs) {
    Positions p(series.size());
    for (size_t s = 0; s < series.size(); ++s) p[s].assign(series[s].Prices.Dates.size(), 0.0);
    const double side = Signed(c.Position);
    if (c.Kind == RuleKind::kEvent) {
      const auto it = families.find(c.Target);
      if (it == families.end()) throw std::invalid_argument("the study has no event family '" + c.Target + "'");
      for (const study::ObservedEvent& e : it->second->Events) {
        std::vector<double>& row = p[static_cast<size_t>(e.Series)];
        const size_t end = std::min(row.size(), static_cast<size_t>(e.Day) + static_cast<size_t>(c.Hold));
        for (size_t t = static_cast<size_t>(e.Day); t < end; ++t) row[t] = side;
      }
    } else {
      const auto it = states.find(c.Target);
      if (it == states.end()) throw std::invalid_argument("the study has no state '" + c.Target + "'");
      for (size_t s = 0; s < series.size(); ++s) {
        std::vector<double>& row = p[s];
        if (c.Position == Side::kLongShort) std::fill(row.begin() + 1, row.end(), -1.0);
        for (const study::Run& r : it->second->Runs[s])
          for (int t = r.First; t < r.Last; ++t) row[static_cast<size_t>(t)] = side;
      }
    }
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<prices::Date> CalendarOf(const std::vector<study::StudySeries>& series) {
  std::vector<prices::Date> dates;
  for (const study::StudySeries& s : series)
    if (s.Prices.Dates.size() > 1) dates.insert(dates.end(), s.Prices.Dates.begin() + 1, s.Prices.Dates.end());
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  return dates;
}

Trade TradePositions(const std::vector<study::StudySeries>& series, const Positions& positions,
                     const std::vector<prices::Date>& calendar, double cost_bps) {
  const size_t days = calendar.size();
  const double cost = cost_bps / 10000.0;
  std::vector<double> position(days, 0.0), gross(days, 0.0), charged(days, 0.0);
  std::vector<int> count(days, 0);
  for (size_t s = 0; s < series.size(); ++s) {
    const auto& d = series[s].Prices.Dates;
    const auto& c = series[s].Prices.Prices;
    const std::vector<double>& p = positions[s];
    size_t at = 0;
    for (size_t t = 1; t < d.size(); ++t) {
      while (calendar[at] < d[t]) ++at;
      position[at] += p[t];
      gross[at] += p[t] * (c[t] / c[t - 1] - 1.0);
      charged[at] += cost * std::fabs(p[t] - p[t - 1]);
      ++count[at];
    }
  }
  Trade out;
  out.Position.resize(days);
  out.Gross.resize(days);
  out.Cost.resize(days);
  out.Net.resize(days);
  for (size_t i = 0; i < days; ++i) {
    const double n = count[i];
    out.Position[i] = position[i] / n;
    out.Gross[i] = gross[i] / n;
    out.Cost[i] = charged[i] / n;
    out.Net[i] = out.Gross[i] - out.Cost[i];
  }
  out.Figures = MetricsOf(out.Net, out.Position, calendar);
  return out;
}

Metrics MetricsOf(const std::vector<double>& net, const std::vector<double>& position,
                  const std::vector<prices::Date>& dates) {
  Metrics m;
  const size_t n = net.size();
  m.Days = static_cast<int>(n);
  if (n == 0) return m;
  m.Mean = stats::Mean(net);
  const double sd = n > 1 ? stats::SampleSd(net) : stats::kMissing;
  m.Sharpe = sd > 0 ? m.Mean / sd : stats::kMissing;
  m.SharpeAnnual = m.Sharpe * std::sqrt(kTradingDays);
  m.Volatility = sd * std::sqrt(kTradingDays);
  double log_growth = 0, equity = 1, peak = 1, turnover = 0, previous = 0;
  size_t peak_day = 0, in_market = 0, hits = 0;
  for (size_t t = 0; t < n; ++t) {
    log_growth += std::log1p(net[t]);
    equity *= 1 + net[t];
    if (equity > peak) {
      peak = equity;
      peak_day = t;
    }
    const double drawdown = 1 - equity / peak;
    if (drawdown > m.MaxDrawdown) {
      m.MaxDrawdown = drawdown;
      m.DrawdownPeak = dates[peak_day];
      m.DrawdownTrough = dates[t];
    }
    turnover += std::fabs(position[t] - previous);
    previous = position[t];
    if (position[t] != 0) {
      ++in_market;
      hits += net[t] > 0;
    }
  }
  if (m.MaxDrawdown == 0) m.DrawdownPeak = m.DrawdownTrough = dates.front();
  m.AnnualReturn = std::expm1(log_growth * kTradingDays / static_cast<double>(n));
  m.TurnoverAnnual = turnover / static_cast<double>(n) * kTradingDays;
  m.Exposure = static_cast<double>(in_market) / static_cast<double>(n);
  m.HitRate = in_market ? static_cast<double>(hits) / static_cast<double>(in_market) : stats::kMissing;
  double m2 = 0, m3 = 0, m4 = 0;
  for (double r : net) {
    const double d = r - m.Mean;
    m2 += d * d;
    m3 += d * d * d;
    m4 += d * d * d * d;
  }
  m2 /= static_cast<double>(n);
  m3 /= static_cast<double>(n);
  m4 /= static_cast<double>(n);
  m.Skewness = m2 > 0 ? m3 / std::pow(m2, 1.5) : stats::kMissing;
  m.Kurtosis = m2 > 0 ? m4 / (m2 * m2) : stats::kMissing;
  return m;
}

BacktestResult RunBacktest(const std::vector<study::StudySeries>& series, const std::vector<Configuration>& configs,
                           const BacktestSettings& settings) {
  BacktestResult out;
  out.Dates = CalendarOf(series);
  const std::vector<Positions> positions = PositionsOf(series, configs, settings);
  out.Configurations.resize(configs.size());
  stats::ParallelFor(static_cast<int>(configs.size()), settings.Threads, 1, [&](int i) {
    const size_t c = static_cast<size_t>(i);
    out.Configurations[c].Config = configs[c];
    out.Configurations[c].Traded = TradePositions(series, positions[c], out.Dates, settings.CostBps);
  });
  Positions hold(series.size());
  for (size_t s = 0; s < series.size(); ++s) {
    hold[s].assign(series[s].Prices.Dates.size(), 1.0);
    hold[s][0] = 0;
  }
  out.Benchmark = TradePositions(series, hold, out.Dates, settings.CostBps);
  return out;
}

}  // namespace sd::backtest
