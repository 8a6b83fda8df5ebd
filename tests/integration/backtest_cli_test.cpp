// stockdyn backtest as a user runs it: a planted effect found and put first, every figure
// recomputed from --details by a script that shares no code with the program, costs that are
// the gross less cost times turnover, and bad rules or input stopping the run before anything
// is written.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/scratch_dir.h"
#include "astro/calendar.h"
#include "astro/lunation.h"
#include "child_process.h"

namespace sd {
namespace {

using sd::testing::ChildResult;
using sd::testing::RunTool;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using Date = std::chrono::sys_days;

// The UT dates of the new moons of [first, last], from the lunation formula, refined.
std::set<Date> NewMoonDates(Date first, Date last) {
  std::set<Date> out;
  const std::chrono::year_month_day ymd{first};
  const astro::ChartMoment start = astro::MomentFromDate(static_cast<int>(ymd.year()), 1, 1, 0);
  const double k0 = astro::LunationNumberAt(start) - 2;
  for (double k = k0; k < k0 + 14 * 13; ++k) {
    const astro::ChartMoment m = astro::RefineNewMoon(astro::ApproximateNewMoon(k, start));
    if (!astro::IsKnown(m)) continue;
    const astro::CivilDate c = astro::LocalFromMoment(m, 0);
    const Date d = year{c.year} / month{static_cast<unsigned>(c.month)} / day{static_cast<unsigned>(c.day)};
    if (d >= first && d <= last) out.insert(d);
  }
  return out;
}

// Weekday closes of a walk of log steps N(0, 0.012), the first trading day on or after each
// new moon given `planted` more.
std::string PlantedWalk(Date first, Date last, unsigned seed, double planted, const std::set<Date>& moons) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> step(0.0, 0.012);
  std::string text = "Date,Close\n";
  double price = 50;
  bool owed = false;
  for (Date d = first; d <= last; d += std::chrono::days{1}) {
    owed = owed || moons.count(d);
    const unsigned w = std::chrono::weekday{d}.c_encoding();
    if (w == 0 || w == 6) continue;
    if (d != first) price *= std::exp(step(gen)) * (owed ? 1 + planted : 1.0);
    owed = false;
    const std::chrono::year_month_day ymd{d};
    char line[64];
    std::snprintf(line, sizeof line, "%04d-%02u-%02u,%.10f\n", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), price);
    text += line;
  }
  return text;
}

class BacktestCommand : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) { return scratch_.Write(name, text); }
  std::string File(const std::string& name) const { return scratch_.File(name); }

  std::string Universe(double planted) {
    const Date first = year{2001} / month{1} / day{2}, last = year{2005} / month{12} / day{30};
    const std::set<Date> moons = NewMoonDates(first - std::chrono::days{10}, last);
    EXPECT_GE(moons.size(), 60u);
    Write("prices/a.csv", PlantedWalk(first, last, 11, planted, moons));
    Write("prices/b.csv", PlantedWalk(first + std::chrono::days{200}, last, 12, planted, moons));
    Write("prices/c.csv", PlantedWalk(first, last - std::chrono::days{300}, 13, planted, moons));
    return Write("universe.csv", "prices,label\nprices/a.csv,a\nprices/b.csv,b\nprices/c.csv,c\n");
  }

  static const std::vector<std::string>& Rules() {
    static const std::vector<std::string> rules = {
        "--rule", "event:lunation:new:hold=1|3",   "--rule", "event:lunation:full:hold=1|3:side=long|short",
        "--rule", "state:lunar:new-half:side=long|short|long-short", "--rule", "state:retrograde:2",
        "--rule", "event:station:2:retrograde:hold=5"};
    return rules;
  }

  static std::vector<std::string> Args(std::vector<std::string> head, std::vector<std::string> tail = {}) {
    head.insert(head.end(), Rules().begin(), Rules().end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  }

  static std::string ReadAll(const std::string& path) { return testing_support::ScratchDir::ReadAll(path); }

  testing_support::ScratchDir scratch_;
};

TEST_F(BacktestCommand, APlantedNewMoonReturnLeadsAndEveryFigureRecomputes) {
  const std::string universe = Universe(0.02);
  const std::string details = File("details.csv");
  const ChildResult r = RunTool(Args({"backtest", "--universe", universe, "--details", details}));
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const nlohmann::json doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["trials"], 11);  // 2 + 4 + 3 + 1 + 1
  ASSERT_EQ(doc["configurations"].size(), 11u);
  EXPECT_EQ(doc["configurations"][0]["rule"], "event:lunation:new:hold=1|3");
  EXPECT_EQ(doc["settings"]["cost_bps"], 5.0);
  // The two new-moon configurations have the highest net Sharpe, hold 1 first.
  std::vector<std::pair<double, std::string>> ranked;
  for (const auto& c : doc["configurations"])
    ranked.emplace_back(c["sharpe"].is_null() ? -1e9 : c["sharpe"].get<double>(), c["id"].get<std::string>());
  std::sort(ranked.rbegin(), ranked.rend());
  EXPECT_EQ(ranked[0].second, "event:lunation:new:hold=1:side=long");
  EXPECT_EQ(ranked[1].second, "event:lunation:new:hold=3:side=long");
  // Daily 0.2 is 3.2 a year; the lunar half holds the new-moon days among many others.
  EXPECT_GT(ranked[0].first, 0.15);
  EXPECT_GT(ranked[0].first, ranked[2].first + 0.05);
  for (const char* key : {"sharpe_annual", "skewness", "kurtosis", "days", "annual_return", "volatility",
                          "max_drawdown", "drawdown_peak", "drawdown_trough", "turnover_annual", "exposure",
                          "hit_rate"})
    EXPECT_TRUE(doc["configurations"][0].contains(key)) << key;
  EXPECT_TRUE(doc["benchmark"].contains("sharpe"));

  const std::string doc_path = Write("backtest.json", r.out);
  const std::string script = std::string(STOCKDYN_SOURCE_DIR) + "/tests/integration/backtest_recompute.py";
  const ChildResult check =
      sd::testing::RunChild({"/usr/bin/python3", script, doc_path, details}, {"PATH=/usr/bin:/bin"}, 120);
  EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("event:lunation:new:hold=1:side=long: agrees"), std::string::npos) << check.out;

  // The script must also catch a figure altered in the last places, each kind of it.
  for (const char* key : {"sharpe", "max_drawdown", "turnover_annual"}) {
    nlohmann::json altered = doc;
    altered["configurations"][5][key] = altered["configurations"][5][key].get<double>() * (1 + 1e-10);
    const std::string altered_path = Write("altered.json", altered.dump());
    const ChildResult caught = sd::testing::RunChild({"/usr/bin/python3", script, altered_path, details},
                                                     {"PATH=/usr/bin:/bin"}, 120);
    EXPECT_EQ(caught.exit_status, 1) << key << caught.out;
  }

  // Text: the 20 best, the planted one first.
  const ChildResult text = RunTool(Args({"backtest", "--universe", universe, "--format", "text"}));
  ASSERT_EQ(text.exit_status, 0) << text.err;
  const size_t header = text.out.find("\nconfiguration ");
  ASSERT_NE(header, std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("event:lunation:new:hold=1:side=long", header),
            text.out.find('\n', header + 1) + 1) << text.out;
}

TEST_F(BacktestCommand, NetIsGrossLessCostTimesTurnoverAndZeroCostGivesTheGross) {
  const std::string universe = Universe(0.0);
  const std::string priced = File("priced.csv"), free = File("free.csv");
  const ChildResult a = RunTool(Args({"backtest", "--universe", universe, "--details", priced, "--cost-bps", "20"}));
  const ChildResult b = RunTool(Args({"backtest", "--universe", universe, "--details", free, "--cost-bps", "0"}));
  ASSERT_EQ(a.exit_status, 0) << a.err;
  ASSERT_EQ(b.exit_status, 0) << b.err;
  std::istringstream pa(ReadAll(priced)), pb(ReadAll(free));
  std::string la, lb;
  std::getline(pa, la);
  std::getline(pb, lb);
  int rows = 0, charged = 0;
  // Only the costs differ between the two runs: the positions and the gross are the same bits.
  while (std::getline(pa, la) && std::getline(pb, lb)) {
    double pos_a, gross_a, cost_a, net_a, pos_b, gross_b, cost_b, net_b;
    char ca[128], da[16], cb[128], db[16];
    ASSERT_EQ(std::sscanf(la.c_str(), "%127[^,],%15[^,],%lf,%lf,%lf,%lf", ca, da, &pos_a, &gross_a, &cost_a, &net_a), 6) << la;
    ASSERT_EQ(std::sscanf(lb.c_str(), "%127[^,],%15[^,],%lf,%lf,%lf,%lf", cb, db, &pos_b, &gross_b, &cost_b, &net_b), 6) << lb;
    ASSERT_EQ(std::string(ca) + da, std::string(cb) + db);
    EXPECT_EQ(gross_a, gross_b);
    EXPECT_EQ(pos_a, pos_b);
    EXPECT_EQ(cost_b, 0.0);
    EXPECT_EQ(net_b, gross_b);
    EXPECT_NEAR(net_a, gross_a - cost_a, 1e-17);
    charged += cost_a > 0;
    ++rows;
  }
  EXPECT_GT(charged, 100);
  EXPECT_GT(rows, 12 * 1000);

  // One series alone: cost = 0.002 |change of position|, day by day.
  const std::string one = File("one.csv");
  const std::string single = Write("single.csv", "prices\nprices/a.csv\n");
  const ChildResult c = RunTool({"backtest", "--universe", single, "--rule",
                                 "state:lunar:new-half:side=long|long-short", "--rule", "event:lunation:full:hold=2",
                                 "--cost-bps", "20", "--details", one});
  ASSERT_EQ(c.exit_status, 0) << c.err;
  std::istringstream po(ReadAll(one));
  std::string line, previous_config;
  std::getline(po, line);
  double previous = 0;
  int changes = 0;
  while (std::getline(po, line)) {
    double pos, gross, cost, net;
    char config[128], date[16];
    ASSERT_EQ(std::sscanf(line.c_str(), "%127[^,],%15[^,],%lf,%lf,%lf,%lf", config, date, &pos, &gross, &cost, &net), 6);
    if (config != previous_config) previous = 0;
    previous_config = config;
    EXPECT_DOUBLE_EQ(cost, 0.002 * std::fabs(pos - previous)) << line;
    EXPECT_DOUBLE_EQ(net, gross - cost) << line;
    changes += pos != previous;
    previous = pos;
  }
  EXPECT_GT(changes, 100);
}

TEST_F(BacktestCommand, BadRulesAreUsageErrorsBeforeAnyWork) {
  const std::string details = File("details.csv");
  const std::string rules_file = Write("rules.txt", "# lunar\nevent:lunation:new:hold=1|2\n\nstate:lunar:new-hlf\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      // The universe does not exist: a usage error is found before it is looked for.
      {{"--rule", "event:lunaton:new"}, "no event family 'lunaton:new'; did you mean 'lunation:new'?"},
      {{"--rule", "event:lunation:new:hodl=2"}, "no key 'hodl'; did you mean 'hold'?"},
      {{"--rule", "event:lunation:new:hold=0"}, "from 1 to 250, not '0'"},
      {{"--rules", rules_file}, "rules.txt: line 4: rule 'state:lunar:new-hlf': no state 'lunar:new-hlf'; did you mean 'lunar:new-half'?"},
      {{}, "no rule given"},
      {{"--rule", "state:lunar:new-half", "--cost-bps", "-1"}, "--cost-bps must be from 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"backtest", "--universe", File("no-such-universe.csv"), "--details", details};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildResult r = RunTool(args);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(details));
  }
}

TEST_F(BacktestCommand, BadInputStopsTheRunWithFileLineAndFieldAndWritesNothing) {
  Universe(0.0);
  Write("prices/bad.csv", "Date,Close\n2001-01-02,10\n2001-01-03,ten\n");
  const std::string dir = scratch_.path();
  const struct {
    std::string universe;
    std::string message;
  } cases[] = {
      {"label,file\na,prices/a.csv\n", "universe.csv: line 1: missing column 'prices'"},
      {"prices,label\nprices/a.csv,a\nprices/bad.csv,bad\n", "universe.csv: line 3: field 'prices': " + dir + "/prices/bad.csv: line 3"},
      {"prices,label\nprices/a.csv,a\nprices/gone.csv,gone\n", "universe.csv: line 3: field 'prices': " + dir + "/prices/gone.csv"},
      {"prices,security\nprices/a.csv,No Such Co\n", "universe.csv: line 2: field 'security': no security named 'No Such Co'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string universe = Write("bad-universe.csv", c.universe);
    const std::string details = File("details.csv");
    const ChildResult r = RunTool({"backtest", "--universe", universe, "--rule", "event:lunation:new", "--details", details});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(details));
  }
}

}  // namespace
}  // namespace sd
