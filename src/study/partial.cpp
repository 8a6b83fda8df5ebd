#include "study/partial.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "stats/statistics.h"

namespace sd::study {

namespace {

using json = nlohmann::ordered_json;
constexpr int kPartialVersion = 2;

// Numbers as JSON holds them exactly (the shortest text that reads back to the same double);
// NaN, which JSON has not, as null.
json Num(double v) { return std::isnan(v) ? json(nullptr) : json(v); }
json Numbers(const std::vector<double>& v) {
  json out = json::array();
  for (double x : v) out.push_back(Num(x));
  return out;
}
std::vector<double> NumbersOf(const Field& f, size_t size) {
  f.Length(size);
  std::vector<double> out;
  for (size_t i = 0; i < size; ++i) out.push_back(f[i].Number());
  return out;
}
// A p-value: from 0 to 1, or none.
double PValueOf(const Field& f) {
  const double p = f.Number();
  if (p < 0 || p > 1) f.Fail("a p-value must be from 0 to 1, not " + f.Json().dump());
  return p;
}

json FamilyJson(const Family& f) { return {f.Id, f.Title, static_cast<int>(f.Kind)}; }
// The family the settings put at this place, as the file must name it.
Family FamilyOf(const Field& f, const Family& expected) {
  if (f.Json() != FamilyJson(expected))
    f.Fail("the settings make this family " + FamilyJson(expected).dump() + ", not " + f.Json().dump());
  return expected;
}

json SectionsJson(const StudyContext& c) {
  json sections = json::object();
  for (const auto& [id, names] : c.Sections) sections[id] = names;
  return sections;
}

json SeriesJson(const std::vector<StudySeries>& series) {
  json out = json::array();
  for (const StudySeries& s : series) {
    // The first day, then the days from each date to the next: a few bytes a date.
    json dates = json::array();
    long long last = 0;
    for (const prices::Date d : s.Prices.Dates) {
      dates.push_back(d.time_since_epoch().count() - last);
      last = d.time_since_epoch().count();
    }
    out.push_back({{"label", s.Label},
                   {"security", s.Security},
                   {"natal", s.Natal != nullptr},
                   {"file", s.Prices.File},
                   {"format", static_cast<int>(s.Prices.Format)},
                   {"dates", std::move(dates)}});
  }
  return out;
}

json ObservedJson(const StudyResult& r) {
  json families = json::array();
  for (const FamilyResult& f : r.Families)
    families.push_back({{"family", FamilyJson(f.Fam)},
                        {"observations", f.Observations},
                        {"skipped", f.Skipped},
                        {"car", Numbers(f.Car)},
                        {"stat", Num(f.Stat)}});
  json states = json::array();
  for (const StateResult& st : r.States)
    states.push_back({{"family", FamilyJson(st.Fam)},
                      {"sums", {Num(st.Sums.In), Num(st.Sums.Out), st.Sums.DaysIn, st.Sums.DaysOut}}});
  return {{"returns", r.Returns}, {"families", std::move(families)}, {"states", std::move(states)}};
}

json NullJson(const StudyShard& s) {
  json families = json::array();
  for (const FamilyNull& n : s.Families) families.push_back({n.Family, Num(n.P), Numbers(n.P05), Numbers(n.P95)});
  json states = json::array();
  for (const StateNull& n : s.States) states.push_back({n.State, Num(n.P)});
  json random = json::array();
  for (const RandomStats& r : s.Random) random.push_back({r.Family, Numbers(r.Stat)});
  return {{"families", std::move(families)},
          {"states", std::move(states)},
          {"random_cast", s.RandomCast},
          {"charts", {s.FirstChart, s.EndChart}},
          {"random", std::move(random)}};
}

// The price dates the program reads: days of the Gregorian calendar from its first day.
constexpr long long kFirstDay = -141427;  // 1582-10-15
constexpr long long kLastDay = 2932896;   // 9999-12-31

std::optional<std::string> DateOf(const Field& f) {
  if (f.Json().is_null()) return std::nullopt;
  const std::string text = f.Text();
  prices::Date d;
  if (!prices::ParseDate(text, false, d)) f.Fail("must be a date YYYY-MM-DD of the calendar, not '" + text + "'");
  return text;
}

void SectionsOf(const Field& f, StudyContext& c) {
  if (!f.Json().is_object()) f.Fail("must be an object, not " + std::string(f.Json().type_name()));
  const std::vector<Family> families = StudyFamilies(c.Settings, true);
  for (const auto& [id, names] : f.Json().items()) {
    if (std::none_of(families.begin(), families.end(), [&](const Family& x) { return x.Id == id; }))
      f.Fail("'" + id + "' is no family of the study's settings");
    const Field list = f[id.c_str()];
    const size_t n = list.Length(0, names.size());
    std::vector<std::string>& out = c.Sections[id];
    for (size_t i = 0; i < n; ++i) out.push_back(list[i].Text());
  }
}

void SeriesOf(const Field& f, Partial& p) {
  const size_t n = f.Length(1, f.Json().size());
  for (size_t i = 0; i < n; ++i) {
    const Field s = f[i];
    s.Keys({"label", "security", "natal", "file", "format", "dates"});
    StudySeries out;
    out.Label = s["label"].Text();
    out.Security = s["security"].Text();
    if (s["natal"].Flag()) out.Natal = &p.Charts.emplace_back();
    out.Prices.File = s["file"].Text();
    out.Prices.Format = static_cast<prices::PriceFormat>(s["format"].Int(0, static_cast<int>(prices::PriceFormat::Close)));
    const Field dates = s["dates"];
    // A study reads at least two prices of each series, on dates one after the other.
    const size_t rows = dates.Length(2, dates.Json().size());
    long long day = dates[0].Integer(kFirstDay, kLastDay);
    out.Prices.Dates.push_back(prices::Date{std::chrono::days{day}});
    for (size_t d = 1; d < rows; ++d) {
      if (day == kLastDay) dates[d].Fail("a date after the calendar's last");
      day += dates[d].Integer(1, kLastDay - day);
      out.Prices.Dates.push_back(prices::Date{std::chrono::days{day}});
    }
    p.Series.push_back(std::move(out));
  }
}

void ObservedOf(const Field& f, Partial& p) {
  f.Keys({"returns", "families", "states"});
  StudyResult& r = p.Shard.Observed;
  const StudySettings& settings = p.Context.Settings;
  const Field returns = f["returns"];
  returns.Length(p.Series.size());
  long long all_returns = 0;
  for (size_t s = 0; s < p.Series.size(); ++s) {
    r.Returns.push_back(returns[s].Int(0, static_cast<int>(p.Series[s].Prices.Dates.size()) - 1));
    all_returns += r.Returns.back();
  }
  const bool natal = std::any_of(p.Series.begin(), p.Series.end(), [](const StudySeries& s) { return s.Natal; });
  const std::vector<Family> families = StudyFamilies(settings, natal);
  const Field fs = f["families"];
  fs.Length(families.size());
  const size_t width = 2 * static_cast<size_t>(settings.Window) + 1;
  for (size_t i = 0; i < families.size(); ++i) {
    const Field x = fs[i];
    x.Keys({"family", "observations", "skipped", "car", "stat"});
    FamilyResult out;
    out.Fam = FamilyOf(x["family"], families[i]);
    out.Observations = x["observations"].Int(0, std::numeric_limits<int>::max());
    out.Skipped = x["skipped"].Int(0, std::numeric_limits<int>::max());
    out.Car = NumbersOf(x["car"], width);
    out.Stat = x["stat"].Number();
    out.P = out.Q = out.PHolm = std::numeric_limits<double>::quiet_NaN();
    r.Families.push_back(std::move(out));
  }
  const std::vector<Family> states = StudyStates(settings);
  const Field ss = f["states"];
  ss.Length(states.size());
  for (size_t i = 0; i < states.size(); ++i) {
    const Field x = ss[i];
    x.Keys({"family", "sums"});
    StateResult out;
    out.Fam = FamilyOf(x["family"], states[i]);
    const Field sums = x["sums"];
    sums.Length(4);
    out.Sums.In = sums[0].Number();
    out.Sums.Out = sums[1].Number();
    out.Sums.DaysIn = sums[2].Integer(0, all_returns);
    out.Sums.DaysOut = sums[3].Integer(0, all_returns);
    out.P = out.Q = out.PHolm = std::numeric_limits<double>::quiet_NaN();
    r.States.push_back(std::move(out));
  }
}

void NullOf(const Field& f, Partial& p) {
  f.Keys({"families", "states", "random_cast", "charts", "random"});
  StudyShard& s = p.Shard;
  const StudySettings& settings = p.Context.Settings;
  // Shard 0 knows its families; another shard's indexes are held to the most the settings can
  // give here and to shard 0's when merged.
  const int families = static_cast<int>(p.Series.empty() ? StudyFamilies(settings, true).size() : s.Observed.Families.size());
  const int states = static_cast<int>(StudyStates(settings).size());
  const size_t width = 2 * static_cast<size_t>(settings.Window) + 1;
  const Field fs = f["families"];
  const size_t nf = fs.Length(0, static_cast<size_t>(families));
  for (size_t i = 0; i < nf; ++i) {
    const Field n = fs[i];
    n.Length(4);
    s.Families.push_back({n[0].Int(0, families - 1), PValueOf(n[1]), NumbersOf(n[2], width), NumbersOf(n[3], width)});
  }
  const Field ss = f["states"];
  const size_t ns = ss.Length(0, static_cast<size_t>(states));
  for (size_t i = 0; i < ns; ++i) {
    const Field n = ss[i];
    n.Length(2);
    s.States.push_back({n[0].Int(0, states - 1), PValueOf(n[1])});
  }
  s.RandomCast = f["random_cast"].Flag();
  if (s.RandomCast && settings.RandomNatal == 0) f["random_cast"].Fail("random charts without --random-natal");
  const Field charts = f["charts"];
  charts.Length(2);
  const int first = s.RandomCast ? FirstChartOf(settings.RandomNatal, s.Index, s.Count) : 0;
  const int end = s.RandomCast ? FirstChartOf(settings.RandomNatal, s.Index + 1, s.Count) : 0;
  s.FirstChart = charts[0].Int(first, first);
  s.EndChart = charts[1].Int(end, end);
  const Field random = f["random"];
  const size_t nr = random.Length(0, s.RandomCast ? static_cast<size_t>(families) : 0);
  for (size_t i = 0; i < nr; ++i) {
    const Field r = random[i];
    r.Length(2);
    s.Random.push_back({r[0].Int(0, families - 1), NumbersOf(r[1], static_cast<size_t>(end - first))});
  }
}

// Where a shard does not fit shard 0: an index beyond shard 0's families or states, a unit
// tested twice, random charts of other families. `tested` says which file tested each unit.
void CheckFitsFirst(const std::string& name, const StudyShard& s, const StudyShard& first,
                    std::vector<const std::string*>& tested) {
  const size_t nf = first.Observed.Families.size(), ns = first.Observed.States.size();
  auto claim = [&](size_t unit, const std::string& field) {
    if (tested[unit])
      throw PartialError(name + ": " + field + ": tested also in " + *tested[unit] + ": the files are not of one run");
    tested[unit] = &name;
  };
  for (size_t i = 0; i < s.Families.size(); ++i) {
    const std::string field = "null.families[" + std::to_string(i) + "][0]";
    if (static_cast<size_t>(s.Families[i].Family) >= nf)
      throw PartialError(name + ": " + field + ": shard 0 has " + std::to_string(nf) + " families, not " +
                         std::to_string(s.Families[i].Family + 1));
    claim(static_cast<size_t>(s.Families[i].Family), field);
  }
  for (size_t i = 0; i < s.States.size(); ++i) {
    const std::string field = "null.states[" + std::to_string(i) + "][0]";
    if (static_cast<size_t>(s.States[i].State) >= ns)
      throw PartialError(name + ": " + field + ": shard 0 has " + std::to_string(ns) + " states, not " +
                         std::to_string(s.States[i].State + 1));
    claim(nf + static_cast<size_t>(s.States[i].State), field);
  }
  if (s.RandomCast != first.RandomCast)
    throw PartialError(name + ": null.random_cast: " + (first.RandomCast ? "shard 0 casts random charts, this not"
                                                                          : "shard 0 casts no random charts, this does"));
  bool same = s.Random.size() == first.Random.size();
  for (size_t i = 0; same && i < s.Random.size(); ++i) same = s.Random[i].Family == first.Random[i].Family;
  for (size_t i = 0; same && i < first.Random.size(); ++i)
    same = first.Observed.Families[static_cast<size_t>(first.Random[i].Family)].Fam.Kind == FamilyKind::kNatal;
  if (!same) throw PartialError(name + ": null.random: its random charts are not of shard 0's natal families");
}

}  // namespace

StudyContext ContextOfSettings(const Field& f) {
  StudyContext c;
  StudyInputs& in = c.Inputs;
  in.Security = f["security"].Text();
  in.Prices = f["prices"].Text();
  in.Universe = f["universe"].Text();
  in.Model = f["model"].Text();
  in.Dir = f["dir"].Text();
  if (in.Security.empty() != in.Prices.empty()) f["prices"].Fail("a security and its prices go together");
  if (in.Prices.empty() == in.Universe.empty()) f["universe"].Fail("a study reads either a universe or one security's prices");
  c.ZoneName = f["zone"].Text();
  if (c.ZoneName == "Greenwich") c.ZoneName.clear();
  StudySettings& s = c.Settings;
  s.Zone = f["zone_hours"].Number();
  if (std::isnan(s.Zone)) f["zone_hours"].Fail("must be a number");
  if (const auto from = DateOf(f["from"])) c.From = *from;
  if (const auto to = DateOf(f["to"])) c.To = *to;
  if (!c.From.empty() && !c.To.empty() && c.From > c.To) f["to"].Fail("is before from");
  constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  s.Window = f["window"].Int(lo, hi);
  s.Horizon = f["horizon"].Int(lo, hi);
  s.MinEvents = f["min_events"].Int(lo, hi);
  s.Permutations = f["permutations"].Int(lo, hi);
  s.RandomNatal = f["random_natal"].Int(lo, hi);
  s.Seed = f["seed"].Unsigned(stats::kMaxSeed);
  if (const auto fault = SettingsFault(s)) f[fault->Name.c_str()].Fail(fault->Why);
  const Field families = f["families"];
  if (families.Json() != "all") {
    const size_t n = families.Length(1, families.Json().size());
    for (size_t i = 0; i < n; ++i) {
      c.FamilyItems.push_back(families[i].Text());
      if (c.FamilyItems.back().empty()) families[i].Fail("must name a family");
    }
    if (const std::string item = ItemChoosingNothing(c.FamilyItems); !item.empty())
      families.Fail("'" + item + "' names no family");
  }
  s.Families = c.FamilyItems;
  return c;
}

std::string PartialText(const Fingerprint& print, const StudyContext& context, const std::vector<StudySeries>& series,
                        const StudyShard& shard) {
  json j = {{"stockdyn_study_partial", kPartialVersion},
            {"shard", shard.Index},
            {"shards", shard.Count},
            {"program", print.Program},
            {"arguments", print.Arguments},
            {"inputs", print.Inputs},
            {"settings", StoredSettings(DescribeStudy(context))},
            {"sections", SectionsJson(context)}};
  if (shard.Index == 0) {
    j["series"] = SeriesJson(series);
    j["observed"] = ObservedJson(shard.Observed);
  }
  j["null"] = NullJson(shard);
  return j.dump() + "\n";
}

Partial ParsePartial(const std::string& text, const std::string& name) {
  const json j = ParsePartialJson(text, name, kPartialMark);
  const Field root(j, name, "");
  const Field version = root["stockdyn_study_partial"];
  if (version.Json() != kPartialVersion)
    throw PartialError(name + ": a partial study of another format (" + version.Json().dump() +
                       "); merge it with the stockdyn that wrote it");
  Partial p;
  p.Shard.Count = root["shards"].Int(1, kMaxShards);
  p.Shard.Index = root["shard"].Int(0, p.Shard.Count - 1);
  if (p.Shard.Index == 0)
    root.Keys({"stockdyn_study_partial", "shard", "shards", "program", "arguments", "inputs", "settings", "sections",
               "series", "observed", "null"});
  else
    root.Keys({"stockdyn_study_partial", "shard", "shards", "program", "arguments", "inputs", "settings", "sections",
               "null"});
  p.Print = {root["program"].Text(), root["arguments"].Text(), root["inputs"].Text()};
  p.Context = ContextOfSettings(root["settings"]);
  CheckStoredSettings(root["settings"], DescribeStudy(p.Context), p.Print.Arguments);
  SectionsOf(root["sections"], p.Context);
  if (p.Shard.Index == 0) {
    SeriesOf(root["series"], p);
    ObservedOf(root["observed"], p);
  }
  NullOf(root["null"], p);
  return p;
}

Partial ReadPartial(const std::string& path) { return ParsePartial(ReadPartialBytes(path), path); }

MergedStudy MergePartials(const std::vector<std::pair<std::string, Partial>>& partials) {
  std::vector<ShardFile> files;
  for (const auto& [name, p] : partials) files.push_back({name, &p.Print, p.Shard.Index, p.Shard.Count});
  const std::vector<size_t> order = ShardOrder(files);
  const Partial& first = partials[order.front()].second;
  std::vector<const std::string*> tested(first.Shard.Observed.Families.size() + first.Shard.Observed.States.size());
  std::vector<const StudyShard*> shards;
  for (size_t i : order) {
    CheckFitsFirst(partials[i].first, partials[i].second.Shard, first.Shard, tested);
    shards.push_back(&partials[i].second.Shard);
  }
  MergedStudy out;
  out.First = &first;
  try {
    out.Result = MergeShards(shards);
  } catch (const std::invalid_argument& e) {
    throw PartialError(std::string("the partial files cannot be merged: ") + e.what());
  }
  return out;
}

}  // namespace sd::study
