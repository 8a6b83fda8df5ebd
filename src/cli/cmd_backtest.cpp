// stockdyn backtest: would trading on the sky have paid, after costs? Every configuration of the
// rules given is traded over the same series and counted, so that the best of them can be judged
// against what that many tries give by chance.
#include <algorithm>
#include <deque>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "backtest/backtest.h"
#include "backtest/document.h"
#include "backtest/rules.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/price_options.h"
#include "cli/json.h"
#include "cli/output_kinds.h"
#include "cli/security_options.h"
#include "data/natal_db.h"
#include "prices/prices.h"
#include "study/universe.h"

namespace sd::cli {

namespace {

constexpr const char* kUsage =
    "usage: stockdyn backtest (--security NAME --prices FILE | --universe FILE) (--rule SPEC... | --rules FILE)\n"
    "                         [--zone ZONE] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--cost-bps C]\n"
    "                         [--details CSV] [--format json|csv|text] [--threads N] [--dir PROGRAMDIR]\n"
    "                         [--force] [--quiet]\n"
    "\n"
    "Trades every configuration of the rules over the price series and reports each one's figures\n"
    "net of costs beside buy and hold. A rule is KIND:ARG:key=v1|v2|...; every combination of the\n"
    "listed values is one configuration, and the configurations are counted (trials).\n"
    "  event:FAMILY   a study family's id (lunation:new, aspect:5:6:90, natal:..., ingress:...,\n"
    "                 station:...): a position on the hold=H trading days (default 1, up to 250)\n"
    "                 starting with each event day; side=long|short (default long)\n"
    "  state:STATE    a study state without its 'state:' (lunar:new-half, retrograde:2, sign:1:4):\n"
    "                 side=long|short on the state's days, flat on the rest; long-short: long on\n"
    "                 them, short on the rest\n"
    "--rule is repeatable; --rules FILE reads one rule a line ('#' comments). A position rests on\n"
    "the sky alone and earns the day's close-to-close simple return; with a universe, the\n"
    "portfolio's return is the mean of the series' position returns that day (a series counts on\n"
    "the days it has a price). --cost-bps C (default 5) is charged on every unit of position change\n"
    "on the day of the change; 0 gives the gross figures.\n"
    "Output: JSON (default), CSV (a row per configuration) or text (the 20 best by net Sharpe) on\n"
    "stdout; --details writes config,date,position,gross_return,cost,net_return, a row per\n"
    "configuration and day. No output replaces an input or a file of another kind unless --force.\n";

constexpr std::string_view kCommand = "backtest";
constexpr double kMaxCostBps = 10000;

struct Options {
  std::string security, prices, universe, zone_text, dir, format = "json";
  std::string from_text, to_text, details, rules_file;
  std::vector<std::string> rule_args, rules;
  std::optional<prices::Date> from, to;
  bool force = false, quiet = false;
  Zone zone;
  backtest::BacktestSettings settings;
  std::vector<backtest::Configuration> configs;
};

// The rules of --rules FILE; a rule that does not read is named with its line.
std::optional<std::string> ReadRulesFile(const std::string& path, std::vector<std::string>& rules) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": cannot open";
  std::stringstream text;
  text << in.rdbuf();
  int line_number = 0;
  std::string line;
  std::istringstream lines(text.str());
  while (std::getline(lines, line)) {
    ++line_number;
    for (const std::string& r : backtest::RulesOfText(line)) {
      try {
        backtest::ExpandRules({r});
      } catch (const backtest::RuleError& e) {
        return path + ": line " + std::to_string(line_number) + ": " + e.what();
      }
      rules.push_back(r);
    }
  }
  return std::nullopt;
}

std::optional<int> ParseOptions(const Args& args, Options& o) {
  int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  CLI::App app{"", "stockdyn backtest"};
  SetUpParser(app);
  app.add_option("--security", o.security);
  app.add_option("--prices", o.prices);
  app.add_option("--universe", o.universe);
  app.add_option("--rule", o.rule_args);
  app.add_option("--rules", o.rules_file);
  app.add_option("--zone", o.zone_text);
  app.add_option("--from", o.from_text);
  app.add_option("--to", o.to_text);
  app.add_option("--cost-bps", o.settings.CostBps);
  app.add_option("--details", o.details);
  app.add_option("--format", o.format);
  app.add_option("--threads", threads);
  app.add_option("--dir", o.dir);
  app.add_flag("--force", o.force);
  app.add_flag("--quiet", o.quiet);
  if (const auto status = ParseArguments(app, args, kCommand, kUsage)) return status;

  auto usage = [](const std::string& why) { return UsageError(kCommand, why); };
  const bool single = !o.security.empty() || !o.prices.empty();
  if (single == !o.universe.empty())
    return usage("give either --security NAME with --prices FILE, or --universe FILE");
  if (single && (o.security.empty() || o.prices.empty())) return usage("--security and --prices go together");
  if (o.format != "json" && o.format != "csv" && o.format != "text")
    return usage("--format must be json, csv or text, not '" + o.format + "'");
  std::string why;
  if (!o.zone_text.empty() && !ParseZone(o.zone_text, o.zone, why)) return usage(why);
  if (!o.zone.tz_name.empty())
    return usage("--zone: a time-zone name has no one offset over a price span; give hours east (-5)");
  o.settings.Zone = o.zone.packed;
  if (const auto w = ReadDates({{"--from", o.from_text, o.from}, {"--to", o.to_text, o.to}})) return usage(*w);
  if (o.from && o.to && *o.from > *o.to) return usage("--from is after --to");
  if (!(o.settings.CostBps >= 0 && o.settings.CostBps <= kMaxCostBps))
    return usage("--cost-bps must be from 0 to " + std::to_string(static_cast<int>(kMaxCostBps)));
  if (threads < 1 || threads > 256) return usage("--threads must be from 1 to 256");
  o.settings.Threads = threads;
  o.rules = o.rule_args;
  if (!o.rules_file.empty())
    if (const auto w = ReadRulesFile(o.rules_file, o.rules)) return usage("--rules: " + *w);
  try {
    o.configs = backtest::ExpandRules(o.rules);
  } catch (const backtest::RuleError& e) {
    return usage(e.what());
  }
  return std::nullopt;
}

// The price rows of [from, to].
prices::PriceSeries Cut(prices::PriceSeries p, std::optional<prices::Date> from, std::optional<prices::Date> to) {
  const auto a = from ? std::lower_bound(p.Dates.begin(), p.Dates.end(), *from) - p.Dates.begin() : 0;
  const auto b = to ? std::upper_bound(p.Dates.begin(), p.Dates.end(), *to) - p.Dates.begin()
                    : static_cast<long>(p.Dates.size());
  p.Dates = std::vector<prices::Date>(p.Dates.begin() + a, p.Dates.begin() + std::max(a, b));
  p.Prices = std::vector<double>(p.Prices.begin() + a, p.Prices.begin() + std::max(a, b));
  return p;
}

struct Loaded {
  std::vector<study::UniverseRow> rows;
  std::deque<astro::ChartData> natals;
  std::vector<study::StudySeries> series;
};

// The series the options name, each fault told with the universe row that named the file and
// then where in the file it lies.
void LoadSeries(const Options& o, const std::string& dir, Loaded& l) {
  const bool universe = !o.universe.empty();
  auto fault = [&](const study::UniverseRow& r, const std::string& field, const std::string& why) {
    if (!universe) return std::runtime_error(why);
    return static_cast<std::runtime_error>(study::UniverseError(study::UniverseFault(o.universe, r.Line, field, why)));
  };
  for (const study::UniverseRow& r : l.rows) {
    study::StudySeries s;
    s.Label = r.Label;
    try {
      s.Prices = Cut(prices::ReadPrices(r.Prices), o.from, o.to);
    } catch (const std::exception& e) {
      if (!universe) throw;
      throw fault(r, "prices", e.what());
    }
    if (s.Prices.Dates.size() < 2) throw fault(r, "prices", r.Prices + " has fewer than two prices in the span traded");
    if (!r.Security.empty()) {
      l.natals.emplace_back();
      std::string name = r.Security;
      if (const auto why = LoadSecurityOrWhy(dir, name, l.natals.back())) throw fault(r, "security", *why);
      s.Natal = &l.natals.back();
      s.Security = PrintedName(name);
      if (!universe) s.Label = s.Security;
    }
    l.series.push_back(std::move(s));
  }
}

}  // namespace

int RunBacktest(const Args& args) {
  Options o;
  if (const auto status = ParseOptions(args, o)) return *status;
  SecurityOptions paths;
  paths.dir = o.dir;
  const std::string dir = ProgramDirOf(paths);
  std::string out, details;
  try {
    Loaded l;
    std::vector<std::string> inputs = ProgramDataFiles(dir);
    if (!o.universe.empty()) {
      l.rows = study::ReadUniverse(o.universe);
      inputs.push_back(o.universe);
    } else {
      l.rows.push_back({PrintedName(o.security), o.security, o.prices, 0});
    }
    for (const auto& r : l.rows) inputs.push_back(r.Prices);
    if (!o.rules_file.empty()) inputs.push_back(o.rules_file);
    // Refused before the work, not after it.
    if (!o.details.empty()) CheckOutput(o.details, kBacktestDetailsCsv, inputs, o.force);
    LoadSeries(o, dir, l);
    backtest::BacktestContext c;
    c.ZoneName = o.zone_text;
    c.From = o.from_text;
    c.To = o.to_text;
    c.Rules = o.rules;
    c.Settings = o.settings;
    const backtest::BacktestResult result = backtest::RunBacktest(l.series, o.configs, o.settings);
    if (o.format == "json")
      out = JsonText(backtest::BacktestJson(c, l.series, result));
    else if (o.format == "csv")
      out = backtest::BacktestCsv(result);
    else
      out = backtest::BacktestText(c, l.series, result);
    if (!o.details.empty()) details = backtest::BacktestDetails(result);
  } catch (const std::exception& e) {
    return WorkFailed(kCommand, e.what());
  }
  std::vector<std::pair<std::string, std::string_view>> files;
  if (!o.details.empty()) files.emplace_back(o.details, details);
  return WriteFilesThenPrint(kCommand, files, out);
}

}  // namespace sd::cli
