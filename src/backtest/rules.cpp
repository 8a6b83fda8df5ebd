#include "backtest/rules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "data/edit_distance.h"
#include "study/families.h"

namespace sd::backtest {

namespace {

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == sep)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// The candidate closest to `word` by edit distance (the first of equals).
std::string Nearest(const std::string& word, const std::vector<std::string>& candidates) {
  std::string best;
  size_t best_distance = static_cast<size_t>(-1);
  for (const std::string& c : candidates) {
    const size_t d = data::EditDistanceWithin(word, c, std::max(word.size(), c.size()));
    if (d < best_distance) {
      best_distance = d;
      best = c;
    }
  }
  return best;
}

[[noreturn]] void Fail(const std::string& rule, const std::string& why, const std::string& word,
                       const std::vector<std::string>& valid) {
  std::string message = "rule '" + rule + "': " + why + " '" + word + "'";
  if (!valid.empty()) message += "; did you mean '" + Nearest(word, valid) + "'?";
  throw RuleError(message);
}

std::vector<std::string> IdsOf(const std::vector<study::Family>& families, size_t drop_prefix) {
  std::vector<std::string> out;
  for (const study::Family& f : families) out.push_back(f.Id.substr(drop_prefix));
  return out;
}

const std::vector<std::string>& EventFamilies() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> all = IdsOf(study::TransitFamilies(), 0);
    const std::vector<std::string> natal = IdsOf(study::NatalFamilies(), 0);
    all.insert(all.end(), natal.begin(), natal.end());
    return all;
  }();
  return ids;
}

// State ids as a rule writes them, after its own "state:".
const std::vector<std::string>& StateIds() {
  static const std::vector<std::string> ids = IdsOf(study::StateFamilies(), std::string("state:").size());
  return ids;
}

bool ParseHold(const std::string& v, int& out) {
  if (v.empty() || v.size() > 4 || !std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); }))
    return false;
  out = std::stoi(v);
  return out >= 1 && out <= kMaxHold;
}

bool ParseSide(const std::string& v, bool long_short_allowed, Side& out) {
  if (v == "long") out = Side::kLong;
  else if (v == "short") out = Side::kShort;
  else if (v == "long-short" && long_short_allowed) out = Side::kLongShort;
  else return false;
  return true;
}

// Reads one rule and adds its configurations to `count`, and to `out` when given.
void ExpandOne(const std::string& rule, size_t& count, std::vector<Configuration>* out) {
  const std::vector<std::string> parts = Split(rule, ':');
  static const std::vector<std::string> kinds = {"event", "state"};
  const std::string& kind_word = parts.front();
  if (kind_word == "forecast") throw RuleError("rule '" + rule + "': the kind 'forecast' is not built yet; use 'event' or 'state'");
  if (std::find(kinds.begin(), kinds.end(), kind_word) == kinds.end()) Fail(rule, "no kind", kind_word, kinds);
  const RuleKind kind = kind_word == "event" ? RuleKind::kEvent : RuleKind::kState;
  // The argument is every word up to the first key: family ids hold colons of their own.
  size_t first_key = 1;
  while (first_key < parts.size() && parts[first_key].find('=') == std::string::npos) ++first_key;
  std::string arg;
  for (size_t i = 1; i < first_key; ++i) arg += (i > 1 ? ":" : "") + parts[i];
  const std::vector<std::string>& targets = kind == RuleKind::kEvent ? EventFamilies() : StateIds();
  if (std::find(targets.begin(), targets.end(), arg) == targets.end())
    Fail(rule, kind == RuleKind::kEvent ? "no event family" : "no state", arg, targets);

  const std::vector<std::string> keys =
      kind == RuleKind::kEvent ? std::vector<std::string>{"hold", "side"} : std::vector<std::string>{"side"};
  std::map<std::string, std::vector<std::string>> values = {{"hold", {"1"}}, {"side", {"long"}}};
  std::set<std::string> given;
  for (size_t i = first_key; i < parts.size(); ++i) {
    const size_t eq = parts[i].find('=');
    const std::string key = parts[i].substr(0, eq), list = eq == std::string::npos ? "" : parts[i].substr(eq + 1);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) Fail(rule, "no key", key, keys);
    if (!given.insert(key).second) Fail(rule, "a key given twice:", key, {});
    std::vector<std::string> vs = Split(list, '|');
    std::set<std::string> seen;
    for (const std::string& v : vs) {
      if (!seen.insert(v).second) Fail(rule, key + ": a value given twice:", v, {});
      if (key == "hold") {
        int h = 0;
        if (!ParseHold(v, h))
          Fail(rule, "hold must be a whole number of trading days from 1 to " + std::to_string(kMaxHold) + ", not", v, {});
      } else {
        Side s;
        std::vector<std::string> sides = {"long", "short"};
        if (kind == RuleKind::kState) sides.push_back("long-short");
        if (!ParseSide(v, kind == RuleKind::kState, s)) Fail(rule, "no side", v, sides);
      }
    }
    values[key] = vs;
  }

  const std::vector<std::string>& holds = kind == RuleKind::kEvent ? values["hold"] : std::vector<std::string>{"1"};
  const std::vector<std::string>& sides = values["side"];
  count += holds.size() * sides.size();
  if (count > static_cast<size_t>(kMaxConfigurations))
    throw RuleError("rule '" + rule + "': more than " + std::to_string(kMaxConfigurations) + " configurations in all");
  if (!out) return;
  for (const std::string& h : holds)
    for (const std::string& s : sides) {
      Configuration c;
      c.Rule = rule;
      c.Kind = kind;
      c.Target = kind == RuleKind::kEvent ? arg : "state:" + arg;
      ParseHold(h, c.Hold);
      ParseSide(s, kind == RuleKind::kState, c.Position);
      c.Id = kind_word + ":" + arg + (kind == RuleKind::kEvent ? ":hold=" + h : "") + ":side=" + s;
      out->push_back(std::move(c));
    }
}

}  // namespace

const char* SideName(Side s) {
  switch (s) {
    case Side::kLong: return "long";
    case Side::kShort: return "short";
    case Side::kLongShort: return "long-short";
  }
  return "";
}

std::vector<Configuration> ExpandRules(const std::vector<std::string>& rules) {
  if (rules.empty()) throw RuleError("no rule given: --rule SPEC or --rules FILE");
  // Every rule is read and counted before any configuration is made: a grid too large is refused
  // before it takes the memory.
  size_t count = 0;
  for (const std::string& r : rules) ExpandOne(r, count, nullptr);
  std::vector<Configuration> out;
  out.reserve(count);
  count = 0;
  for (const std::string& r : rules) ExpandOne(r, count, &out);
  std::set<std::string> ids;
  for (const Configuration& c : out)
    if (!ids.insert(c.Id).second) throw RuleError("configuration '" + c.Id + "' is given twice");
  return out;
}

std::vector<std::string> RulesOfText(const std::string& text) {
  std::vector<std::string> out;
  for (std::string line : Split(text, '\n')) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    const size_t a = line.find_first_not_of(" \t\r"), b = line.find_last_not_of(" \t\r");
    if (a == std::string::npos) continue;
    out.push_back(line.substr(a, b - a + 1));
  }
  return out;
}

}  // namespace sd::backtest
