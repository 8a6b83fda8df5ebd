#pragma once
// The rules a backtest trades, written as a grid: `KIND:ARG:key=v1|v2|...:key=...`, every
// combination of the listed values one configuration. The number of configurations is what the
// battery deflates by, so it is counted here from the rules as written and nowhere typed in.
#include <stdexcept>
#include <string>
#include <vector>

namespace sd::backtest {

enum class RuleKind { kEvent, kState };
// The position a configuration takes: on the rule's days, and (long-short) the other side on the rest.
enum class Side { kLong, kShort, kLongShort };

struct Configuration {
  std::string Id;      // one point of the grid with every key written: "event:lunation:new:hold=3:side=long"
  std::string Rule;    // the rule as written, shared by every point of its grid
  RuleKind Kind = RuleKind::kEvent;
  std::string Target;  // the study's id of the family or state: "lunation:new", "state:lunar:new-half"
  int Hold = 1;        // trading days an event's position lasts (events only)
  Side Position = Side::kLong;
};

// A rule that cannot be read; the message names the rule, the bad word and the nearest valid one.
struct RuleError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

inline constexpr int kMaxHold = 250;
// More configurations than this is a typing slip, not a search anyone can judge.
inline constexpr int kMaxConfigurations = 100000;

// Every configuration of the rules, rule by rule, each rule's grid with its last key varying
// fastest. Throws RuleError for an unknown kind, family, state or key, a value out of range, an
// empty or repeated value, a key given twice, a configuration given twice, or too many.
std::vector<Configuration> ExpandRules(const std::vector<std::string>& rules);

// The rules of a --rules file: one a line, blank lines and `#` comments skipped, surrounding
// blanks trimmed.
std::vector<std::string> RulesOfText(const std::string& text);

const char* SideName(Side s);

}  // namespace sd::backtest
