// A study cut into shards and merged from its partial files: the whole study's document bit for
// bit whatever the number of shards and the order of the files, and a refusal with its reason for
// every set of files that is not one whole run.
#include "study/partial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>

#include <nlohmann/json.hpp>

#include "astro/calendar.h"
#include "study/document.h"
#include "timeline/events.h"

namespace sd::study {
namespace {

using prices::Date;

Date Day(int y, unsigned m, unsigned d) {
  return std::chrono::sys_days{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
}

prices::PriceSeries Walk(Date first, Date last, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> step(0, 0.01);
  prices::PriceSeries p;
  p.File = "walk" + std::to_string(seed) + ".csv";
  double log_price = std::log(100.0);
  for (Date d = first; d <= last; d += std::chrono::days{1}) {
    const unsigned w = std::chrono::weekday{d}.c_encoding();
    if (w == 0 || w == 6) continue;
    if (!p.Dates.empty()) log_price += step(gen);
    p.Dates.push_back(d);
    p.Prices.push_back(std::exp(log_price));
  }
  return p;
}

// Three walks over different spans, the second with a natal chart (a real one, so that random
// charts can be cast at other moments of its place).
class ShardedStudy : public ::testing::Test {
 protected:
  void SetUp() override {
    natal_.Moment = astro::MomentFromDate(1962, 1, 2, 14.5);
    for (int i = 0; i < 12; ++i) {
      natal_.ObjectOn[timeline::kNatalTargets[i]] = 1;
      natal_.Object[astro::kLongitude][timeline::kNatalTargets[i]] = 11.5 + 29.3 * i;
    }
    series_.resize(3);
    for (size_t s = 0; s < series_.size(); ++s) {
      series_[s].Label = "s" + std::to_string(s);
      series_[s].Prices = Walk(Day(1995, 1, 1) + std::chrono::days{50 * s}, Day(1996, 6, 30), 90 + unsigned(s));
    }
    series_[1].Natal = &natal_;
    series_[1].Security = "Natal Walk";
    settings_.Permutations = 39;
    settings_.MinEvents = 4;
    settings_.RandomNatal = 5;
    settings_.Window = 4;
    settings_.Horizon = 2;
    settings_.Families = {"lunation", "station", "ingress:0", "aspect:4", "natal:0", "natal:2:0", "state"};
    context_.Settings = settings_;
    context_.FamilyItems = settings_.Families;
    context_.Sections["lunation:new"] = {"New moon section"};
    context_.Inputs = {"", "", "universe.csv", "stock.hyp", "Exe/"};
    print_ = Print(context_);
  }

  // A run's fingerprint as a shard of `c` writes it.
  static Fingerprint Print(const StudyContext& c) {
    return {"stockdyn test, build 1", FingerprintText(DescribeStudy(c)), "walk90.csv 0123\n"};
  }

  // Everything the study writes but the details (the partial files leave the observations out).
  std::string Written(const StudyContext& c, const std::vector<StudySeries>& series, const StudyResult& r) {
    return StudyJson(c, series, r).dump() + StudyCsv(r) + StudyText(c, series, r) + StudyHtml(c, series, r);
  }

  // The partial files of a run in `count` shards, as (name, text).
  std::vector<std::pair<std::string, std::string>> Partials(int count, const Fingerprint& print) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < count; ++i)
      out.emplace_back("part" + std::to_string(i) + ".json",
                       PartialText(print, context_, series_, RunStudyShard(series_, settings_, i, count)));
    return out;
  }

  static MergedStudy Merge(const std::vector<std::pair<std::string, std::string>>& texts,
                           std::vector<std::pair<std::string, Partial>>& parsed) {
    parsed.clear();
    for (const auto& [name, text] : texts) parsed.emplace_back(name, ParsePartial(text, name));
    return MergePartials(parsed);
  }

  astro::ChartData natal_;
  std::vector<StudySeries> series_;
  StudySettings settings_;
  StudyContext context_;
  Fingerprint print_;
};

TEST_F(ShardedStudy, MergedPartialsWriteTheWholeStudyByteForByte) {
  const StudyResult whole = RunStudy(series_, settings_);
  // The case must hold what could differ: tested families and states, a band, random charts.
  ASSERT_GT(whole.Tests, 20);
  const std::string expected = Written(context_, series_, whole);
  std::mt19937 shuffle(7);
  for (int count : {1, 2, 3, 7, 64}) {
    SCOPED_TRACE(count);
    auto texts = Partials(count, print_);
    std::shuffle(texts.begin(), texts.end(), shuffle);
    std::vector<std::pair<std::string, Partial>> parsed;
    const MergedStudy merged = Merge(texts, parsed);
    EXPECT_EQ(Written(merged.First->Context, merged.First->Series, merged.Result), expected);
    EXPECT_EQ(StoredSettings(DescribeStudy(merged.First->Context)), StoredSettings(DescribeStudy(context_)));
  }
  // The details a merge writes are the observations found again without the null.
  StudySettings observed_only = settings_;
  observed_only.Permutations = 0;
  observed_only.RandomNatal = 0;
  EXPECT_EQ(StudyDetails(context_, series_, RunStudyShard(series_, observed_only, 0, 1).Observed),
            StudyDetails(context_, series_, whole));
}

TEST_F(ShardedStudy, PartialsOfNoOneWholeRunAreRefusedWithTheirReason) {
  const auto three = Partials(3, print_);
  StudyContext other_context = context_;
  other_context.Settings.Horizon = 3;
  Fingerprint other_inputs = print_, other_program = print_;
  other_inputs.Inputs = "walk90.csv 4567\n";
  other_program.Program = "stockdyn test, build 2";
  const auto two = Partials(2, print_);
  auto with = [&](const Fingerprint& print, const StudyContext& c) {
    return std::pair<std::string, std::string>(
        "other.json", PartialText(print, c, series_, RunStudyShard(series_, settings_, 2, 3)));
  };
  const std::string& whole0 = three[0].second;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a shard missing", {three[2], three[0]}, "shard 1 of 3 is missing"},
      {"shards missing", {three[1]}, "shards 0, 2 of 3 are missing"},
      {"a shard twice", {three[0], three[1], three[2], {"again.json", three[1].second}},
       "shard 1 of 3 is given twice: part1.json and again.json"},
      {"another count", {three[0], three[1], two[1]}, "one is a shard of 3, the other of 2"},
      {"other arguments", {three[0], three[1], with(Print(other_context), other_context)},
       "their arguments differ ('horizon 2' in one, 'horizon 3' in the other)"},
      {"other inputs", {three[0], three[1], with(other_inputs, context_)}, "their input files differ"},
      {"another program", {three[0], three[1], with(other_program, context_)}, "different programs wrote them"},
      {"cut in half", {{"part0.json", whole0.substr(0, whole0.size() / 2)}, three[1], three[2]},
       "part0.json: truncated or damaged"},
      {"last brace lost", {three[0], three[1], {"part2.json", three[2].second.substr(0, three[2].second.size() - 2)}},
       "part2.json: truncated or damaged"},
      {"empty", {three[0], three[1], {"part2.json", ""}}, "part2.json: not a partial file"},
      {"a details file", {three[0], {"d.csv", "family,label,event_utc,event_day\n"}}, "d.csv: not a partial file"},
      {"shard 0 without its observations",
       {{"part0.json", [&] {
          std::string t = whole0;
          const size_t at = t.find(",\"series\":");
          const size_t end = t.find(",\"null\":");
          return t.erase(at, end - at);
        }()},
        three[1], three[2]},
       "part0.json: series: missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, Partial>> parsed;
    try {
      Merge(c.files, parsed);
      ADD_FAILURE() << "merged";
    } catch (const PartialError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

// Every setting that changes the result, changed alone, changes the fingerprint and that setting
// alone in the description; one that does not (the threads) leaves it as it is.
TEST_F(ShardedStudy, EverySettingThatChangesTheResultChangesTheFingerprint) {
  settings_.Families = {"lunation", "station", "natal:0", "state:lunar"};
  settings_.RandomNatal = 2;
  context_.Settings = settings_;
  context_.FamilyItems = settings_.Families;
  const SettingList base = DescribeStudy(context_);
  const std::string base_print = FingerprintText(base);
  const std::string base_written = Written(context_, series_, RunStudy(series_, settings_));
  struct Case {
    const char* name;
    std::function<void(StudyContext&)> change;
    bool in_document;  // else an input's path: the result changes with what is read there
  };
  const std::vector<Case> cases = {
      {"security", [](StudyContext& c) { c.Inputs.Security = "IBM Corp"; }, false},
      {"prices", [](StudyContext& c) { c.Inputs.Prices = "ibm.csv"; }, false},
      {"universe", [](StudyContext& c) { c.Inputs.Universe = "other.csv"; }, false},
      {"zone", [](StudyContext& c) { c.ZoneName = "EST"; }, true},
      {"zone_hours", [](StudyContext& c) { c.Settings.Zone = -5; }, true},
      {"from", [](StudyContext& c) { c.From = "1995-03-01"; }, true},
      {"to", [](StudyContext& c) { c.To = "1996-03-01"; }, true},
      {"window", [](StudyContext& c) { c.Settings.Window = 5; }, true},
      {"horizon", [](StudyContext& c) { c.Settings.Horizon = 3; }, true},
      {"families", [](StudyContext& c) { c.FamilyItems = c.Settings.Families = {"lunation", "natal:0"}; }, true},
      {"min_events", [](StudyContext& c) { c.Settings.MinEvents = 40; }, true},
      {"permutations", [](StudyContext& c) { c.Settings.Permutations = 19; }, true},
      {"seed", [](StudyContext& c) { c.Settings.Seed = 7; }, true},
      {"random_natal", [](StudyContext& c) { c.Settings.RandomNatal = 3; }, true},
      {"model", [](StudyContext& c) { c.Inputs.Model = "other.hyp"; }, false},
      {"dir", [](StudyContext& c) { c.Inputs.Dir = "Other/"; }, false},
  };
  for (const Setting& s : base) {
    if (!s.ChangesResult) continue;
    const bool covered = std::any_of(cases.begin(), cases.end(), [&](const Case& c) { return s.Name == c.name; });
    EXPECT_TRUE(covered) << "no case changes " << s.Name;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StudyContext changed = context_;
    c.change(changed);
    const SettingList described = DescribeStudy(changed);
    ASSERT_EQ(described.size(), base.size());
    for (size_t i = 0; i < base.size(); ++i)
      EXPECT_EQ(described[i].Value != base[i].Value, base[i].Name == c.name) << base[i].Name;
    EXPECT_NE(FingerprintText(described), base_print);
    if (c.in_document) {
      EXPECT_NE(Written(changed, series_, RunStudy(series_, changed.Settings)), base_written);
    }
  }
  StudyContext threads = context_;
  threads.Settings.Threads = 4;
  EXPECT_EQ(FingerprintText(DescribeStudy(threads)), base_print);
}

// A partial file comes from another machine, a shared directory, an old run: every count, index,
// length and setting it holds is checked before it is used, and a fault is told with the file and
// the field.
TEST_F(ShardedStudy, CraftedPartialsAreRefusedNamingTheFileAndTheField) {
  const auto three = Partials(3, print_);
  using json = nlohmann::ordered_json;
  // The part with the states, the natal families and a shard's own families.
  auto edit = [&](size_t shard, const std::string& pointer, const json& value) {
    json j = json::parse(three[shard].second);
    if (value.is_discarded())
      j.erase(pointer.substr(1));
    else
      j[json::json_pointer(pointer)] = value;
    std::vector<std::pair<std::string, std::string>> files = three;
    files[shard].second = j.dump();
    return files;
  };
  auto text = [&](size_t shard, const std::string& from, const std::string& to) {
    std::vector<std::pair<std::string, std::string>> files = three;
    std::string& t = files[shard].second;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return files;
  };
  // Which shard holds a state's null, and which a natal family's random charts.
  size_t state_shard = 3, family_shard = 3;
  for (size_t i = 0; i < 3; ++i) {
    const json j = json::parse(three[i].second);
    if (state_shard == 3 && !j["null"]["states"].empty()) state_shard = i;
    if (family_shard == 3 && i > 0 && !j["null"]["families"].empty()) family_shard = i;
  }
  ASSERT_LT(state_shard, 3u);
  ASSERT_LT(family_shard, 3u);
  const std::string sn = "part" + std::to_string(state_shard) + ".json: ";
  const std::string fn = "part" + std::to_string(family_shard) + ".json: ";
  const json nested = [] {
    json deep = json::array();
    for (int i = 0; i < 40; ++i) deep = json::array({deep});
    return deep;
  }();
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a negative state index", edit(state_shard, "/null/states/0/0", -1),
       sn + "null.states[0][0]: must be a whole number from 0 to"},
      {"a family index past shard 0's", edit(family_shard, "/null/families/0/0", 10000),
       fn + "null.families[0][0]: must be a whole number from 0 to"},
      {"a family index another shard tests", edit(family_shard, "/null/families/0/0",
                                                   json::parse(three[0].second)["null"]["families"][0][0]),
       fn + "null.families[0][0]: tested also in part0.json"},
      {"no returns", edit(0, "/observed/returns", json::array()),
       "part0.json: observed.returns: has 0 values where the settings give 3"},
      {"an empty curve", edit(0, "/observed/families/0/car", json::array()),
       "part0.json: observed.families[0].car: has 0 values where the settings give 9"},
      {"a curve of two values", edit(0, "/observed/families/0/car", json::array({0.1, 0.2})),
       "part0.json: observed.families[0].car: has 2 values where the settings give 9"},
      {"a band too short", edit(family_shard, "/null/families/0/2", json::array({0.1})),
       fn + "null.families[0][2]: has 1 values where the settings give 9"},
      {"shards past 32 bits", edit(1, "/shards", 4294967297ULL), "part1.json: shards: must be a whole number from 1 to 100000"},
      {"three hundred million shards", edit(1, "/shards", 300000000), "part1.json: shards: must be a whole number from 1 to"},
      {"a huge window", edit(0, "/settings/window", 100000000), "part0.json: settings.window: must be from 1 to 250"},
      {"a negative p", edit(family_shard, "/null/families/0/1", -5), fn + "null.families[0][1]: a p-value must be from 0 to 1"},
      {"negative days in", edit(0, "/observed/states/0/sums/2", -3), "part0.json: observed.states[0].sums[2]: must be a whole number from 0"},
      {"days beyond the calendar", edit(0, "/series/0/dates/1", 9223372036854775807LL),
       "part0.json: series[0].dates[1]: must be a whole number from 1 to"},
      {"a date step of nothing", edit(0, "/series/0/dates/1", 0), "part0.json: series[0].dates[1]: must be a whole number from 1"},
      {"a first date before the calendar", edit(0, "/series/0/dates/0", -5000000), "part0.json: series[0].dates[0]: must be a whole number from -141427"},
      {"a negative seed", edit(1, "/settings/seed", -1), "part1.json: settings.seed: must be a whole number from 0"},
      {"negative random charts", edit(1, "/settings/random_natal", -2), "part1.json: settings.random_natal: must be from 0 to"},
      {"a p of another family kind", edit(0, "/observed/families/0/family", json::array({"lunation:new", "Evil", 0})),
       "part0.json: observed.families[0].family: the settings make this family"},
      {"random charts out of place", edit(1, "/null/charts/0", 0), "part1.json: null.charts[0]: must be a whole number from"},
      {"an unknown key", edit(1, "/extra", 1), "part1.json: 'extra' is no field of a partial file"},
      {"a stored command line", edit(1, "/study", json::array({"--help"})), "part1.json: 'study' is no field of a partial file"},
      {"an unknown setting", edit(1, "/settings/threads", 8), "part1.json: settings: 'threads' is no setting of this run"},
      {"settings other than the fingerprint's", edit(1, "/settings/window", 5),
       "part1.json: settings: do not match the fingerprint's arguments ('window 5' in one, 'window 4' in the other)"},
      {"hours that do not read back", edit(1, "/settings/zone_hours", 15), "part1.json: settings.zone_hours: must be at most 14 hours"},
      {"deeply nested", edit(1, "/extra", nested), "part1.json: damaged: its JSON nests deeper than"},
      {"a hundred thousand brackets", text(1, "\"null\":", "\"x\":" + std::string(100000, '[') + "\"null\":"),
       "part1.json: damaged: its JSON nests deeper than"},
      {"a number beyond a double", text(0, "\"stat\":", "\"stat\":1e999,\"s\":"), "part0.json: damaged: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, Partial>> parsed;
    try {
      Merge(c.files, parsed);
      ADD_FAILURE() << "merged";
    } catch (const PartialError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(ShardedStudy, EveryTestedUnitGoesToOneShardAndNoShardEndsMoreThanOneJobAhead) {
  const StudyShard whole = RunStudyShard(series_, settings_, 0, 1);
  const std::vector<double> work = UnitWork(whole.Observed, settings_);
  ASSERT_EQ(work.size(), whole.Observed.Families.size() + whole.Observed.States.size());
  const double largest = *std::max_element(work.begin(), work.end());
  ASSERT_GT(largest, 0);
  for (int count : {1, 2, 5, 40}) {
    SCOPED_TRACE(count);
    const std::vector<int> owner = DealUnits(whole.Observed, settings_, count);
    ASSERT_EQ(owner.size(), work.size());
    std::vector<double> load(static_cast<size_t>(count), 0);
    for (size_t u = 0; u < owner.size(); ++u) {
      if (work[u] == 0) {
        EXPECT_EQ(owner[u], -1) << "untested unit " << u;
        continue;
      }
      ASSERT_GE(owner[u], 0);
      ASSERT_LT(owner[u], count);
      load[static_cast<size_t>(owner[u])] += work[u];
    }
    const auto [lo, hi] = std::minmax_element(load.begin(), load.end());
    EXPECT_LE(*hi - *lo, largest) << "loads from " << *lo << " to " << *hi;
  }
}

}  // namespace
}  // namespace sd::study
