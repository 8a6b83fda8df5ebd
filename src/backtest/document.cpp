#include "backtest/document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace sd::backtest {

namespace {

using json = nlohmann::ordered_json;

json Num(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// A figure exactly as the program holds it, so that a script recomputes it to the last bit.
std::string Exact(double v) {
  if (!std::isfinite(v)) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string Short(double v, const char* format) {
  if (!std::isfinite(v)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

json FiguresJson(const Metrics& m) {
  return {{"days", m.Days},
          {"mean", Num(m.Mean)},
          {"sharpe", Num(m.Sharpe)},
          {"sharpe_annual", Num(m.SharpeAnnual)},
          {"annual_return", Num(m.AnnualReturn)},
          {"volatility", Num(m.Volatility)},
          {"max_drawdown", Num(m.MaxDrawdown)},
          {"drawdown_peak", prices::FormatDate(m.DrawdownPeak)},
          {"drawdown_trough", prices::FormatDate(m.DrawdownTrough)},
          {"turnover_annual", Num(m.TurnoverAnnual)},
          {"exposure", Num(m.Exposure)},
          {"hit_rate", Num(m.HitRate)},
          {"skewness", Num(m.Skewness)},
          {"kurtosis", Num(m.Kurtosis)}};
}

// Configurations by net Sharpe, highest first; a configuration without one (never in the market)
// last, in the order given.
std::vector<const ConfigurationResult*> BySharpe(const BacktestResult& r) {
  std::vector<const ConfigurationResult*> out;
  for (const ConfigurationResult& c : r.Configurations) out.push_back(&c);
  auto key = [](const ConfigurationResult* c) {
    const double s = c->Traded.Figures.Sharpe;
    return std::isnan(s) ? -HUGE_VAL : s;
  };
  std::stable_sort(out.begin(), out.end(), [&](auto a, auto b) { return key(a) > key(b); });
  return out;
}

}  // namespace

json BacktestJson(const BacktestContext& c, const std::vector<study::StudySeries>& series, const BacktestResult& r) {
  json universe = json::array();
  for (const study::StudySeries& s : series) {
    const prices::PriceSeries& p = s.Prices;
    universe.push_back({{"label", s.Label},
                        {"security", s.Security.empty() ? json(nullptr) : json(s.Security)},
                        {"natal", s.Natal != nullptr},
                        {"prices", p.File},
                        {"format", prices::PriceFormatName(p.Format)},
                        {"rows", p.Dates.size()},
                        {"first", prices::FormatDate(p.Dates.front())},
                        {"last", prices::FormatDate(p.Dates.back())}});
  }
  json rules = json::array();
  for (const std::string& rule : c.Rules) rules.push_back(rule);
  json settings = {{"zone", c.ZoneName.empty() ? "Greenwich" : c.ZoneName},
                   {"from", c.From.empty() ? json(nullptr) : json(c.From)},
                   {"to", c.To.empty() ? json(nullptr) : json(c.To)},
                   {"cost_bps", c.Settings.CostBps},
                   {"rules", rules},
                   {"trading_days_a_year", 252}};
  json configs = json::array();
  for (const ConfigurationResult& cr : r.Configurations) {
    json one = {{"id", cr.Config.Id},
                {"rule", cr.Config.Rule},
                {"kind", cr.Config.Kind == RuleKind::kEvent ? "event" : "state"},
                {"target", cr.Config.Target},
                {"side", SideName(cr.Config.Position)}};
    if (cr.Config.Kind == RuleKind::kEvent) one["hold"] = cr.Config.Hold;
    one.update(FiguresJson(cr.Traded.Figures));
    one["gross_sharpe"] = Num(MetricsOf(cr.Traded.Gross, cr.Traded.Position, r.Dates).Sharpe);
    configs.push_back(std::move(one));
  }
  json out = {{"command", "backtest"},
              {"trials", r.Configurations.size()},
              {"first", r.Dates.empty() ? json(nullptr) : json(prices::FormatDate(r.Dates.front()))},
              {"last", r.Dates.empty() ? json(nullptr) : json(prices::FormatDate(r.Dates.back()))},
              {"settings", settings},
              {"universe", universe},
              {"benchmark", FiguresJson(r.Benchmark.Figures)},
              {"configurations", configs}};
  return out;
}

std::string BacktestCsv(const BacktestResult& r) {
  std::string out =
      "id,kind,target,hold,side,days,sharpe,sharpe_annual,annual_return,volatility,max_drawdown,drawdown_peak,"
      "drawdown_trough,turnover_annual,exposure,hit_rate,skewness,kurtosis\n";
  for (const ConfigurationResult& cr : r.Configurations) {
    const Metrics& m = cr.Traded.Figures;
    const Configuration& c = cr.Config;
    out += c.Id + "," + (c.Kind == RuleKind::kEvent ? "event" : "state") + "," + c.Target + "," +
           (c.Kind == RuleKind::kEvent ? std::to_string(c.Hold) : "") + "," + SideName(c.Position) + "," +
           std::to_string(m.Days) + "," + Exact(m.Sharpe) + "," + Exact(m.SharpeAnnual) + "," +
           Exact(m.AnnualReturn) + "," + Exact(m.Volatility) + "," + Exact(m.MaxDrawdown) + "," +
           prices::FormatDate(m.DrawdownPeak) + "," + prices::FormatDate(m.DrawdownTrough) + "," +
           Exact(m.TurnoverAnnual) + "," + Exact(m.Exposure) + "," + Exact(m.HitRate) + "," + Exact(m.Skewness) +
           "," + Exact(m.Kurtosis) + "\n";
  }
  return out;
}

std::string BacktestText(const BacktestContext& c, const std::vector<study::StudySeries>& series,
                         const BacktestResult& r) {
  std::string out = "Backtest of " + std::to_string(r.Configurations.size()) + " configurations over " +
                    std::to_string(series.size()) + (series.size() == 1 ? " series, " : " series, ") +
                    std::to_string(r.Dates.size()) + " days";
  if (!r.Dates.empty())
    out += " (" + prices::FormatDate(r.Dates.front()) + " to " + prices::FormatDate(r.Dates.back()) + ")";
  out += ", net of " + Short(c.Settings.CostBps, "%g") + " bp per unit of turnover.\n";
  const Metrics& b = r.Benchmark.Figures;
  out += "Buy and hold: annual Sharpe " + Short(b.SharpeAnnual, "%.2f") + ", annual return " +
         Short(100 * b.AnnualReturn, "%.2f") + " %, maximum drawdown " + Short(100 * b.MaxDrawdown, "%.1f") +
         " %.\n\n";
  char line[512];
  std::snprintf(line, sizeof line, "%-48s %8s %9s %8s %9s %8s\n", "configuration", "Sharpe/y", "return/y", "max DD",
                "turnover", "exposure");
  out += line;
  const auto ranked = BySharpe(r);
  for (size_t i = 0; i < ranked.size() && i < 20; ++i) {
    const Metrics& m = ranked[i]->Traded.Figures;
    std::snprintf(line, sizeof line, "%-48s %8s %8s%% %7s%% %9s %7s%%\n", ranked[i]->Config.Id.c_str(),
                  Short(m.SharpeAnnual, "%.2f").c_str(), Short(100 * m.AnnualReturn, "%.2f").c_str(),
                  Short(100 * m.MaxDrawdown, "%.1f").c_str(), Short(m.TurnoverAnnual, "%.1f").c_str(),
                  Short(100 * m.Exposure, "%.1f").c_str());
    out += line;
  }
  return out;
}

std::string BacktestDetails(const BacktestResult& r) {
  std::string out = std::string(kBacktestDetailsHeader) + "\n";
  for (const ConfigurationResult& cr : r.Configurations) {
    const Trade& t = cr.Traded;
    for (size_t i = 0; i < r.Dates.size(); ++i)
      out += cr.Config.Id + "," + prices::FormatDate(r.Dates[i]) + "," + Exact(t.Position[i]) + "," +
             Exact(t.Gross[i]) + "," + Exact(t.Cost[i]) + "," + Exact(t.Net[i]) + "\n";
  }
  return out;
}

}  // namespace sd::backtest
