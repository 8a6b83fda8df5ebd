// The rule grammar: what each rule expands to, and each fault named with its nearest valid word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backtest/rules.h"

namespace sd::backtest {
namespace {

TEST(Rules, EveryCombinationIsOneConfiguration) {
  const struct {
    std::vector<std::string> rules;
    std::vector<std::string> ids;
  } cases[] = {
      {{"event:lunation:new"}, {"event:lunation:new:hold=1:side=long"}},
      {{"event:lunation:new:hold=1|5:side=long|short"},
       {"event:lunation:new:hold=1:side=long", "event:lunation:new:hold=1:side=short",
        "event:lunation:new:hold=5:side=long", "event:lunation:new:hold=5:side=short"}},
      // Keys in either order give the same grid, hold varying slowest.
      {{"event:aspect:5:6:90:side=short|long:hold=2|3"},
       {"event:aspect:5:6:90:hold=2:side=short", "event:aspect:5:6:90:hold=2:side=long",
        "event:aspect:5:6:90:hold=3:side=short", "event:aspect:5:6:90:hold=3:side=long"}},
      {{"state:lunar:new-half:side=long|short|long-short", "event:lunation:full:hold=250"},
       {"state:lunar:new-half:side=long", "state:lunar:new-half:side=short", "state:lunar:new-half:side=long-short",
        "event:lunation:full:hold=250:side=long"}},
      {{"state:retrograde:2"}, {"state:retrograde:2:side=long"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rules.front());
    const std::vector<Configuration> got = ExpandRules(c.rules);
    std::vector<std::string> ids;
    for (const Configuration& g : got) ids.push_back(g.Id);
    EXPECT_EQ(ids, c.ids);
  }
  const std::vector<Configuration> grid = ExpandRules({"event:aspect:5:6:90:hold=1|2|3|4:side=long|short"});
  ASSERT_EQ(grid.size(), 8u);
  EXPECT_EQ(grid[5].Target, "aspect:5:6:90");
  EXPECT_EQ(grid[5].Hold, 3);
  EXPECT_EQ(grid[5].Position, Side::kShort);
  EXPECT_EQ(grid[5].Rule, "event:aspect:5:6:90:hold=1|2|3|4:side=long|short");
  const std::vector<Configuration> state = ExpandRules({"state:sign:1:4:side=long-short"});
  EXPECT_EQ(state[0].Target, "state:sign:1:4");
  EXPECT_EQ(state[0].Kind, RuleKind::kState);
}

TEST(Rules, FaultsNameTheWordAndTheNearestValidOne) {
  const struct {
    std::vector<std::string> rules;
    std::string message;  // a part of the message
  } cases[] = {
      {{"evnt:lunation:new"}, "no kind 'evnt'; did you mean 'event'?"},
      {{"event:lunaton:new"}, "no event family 'lunaton:new'; did you mean 'lunation:new'?"},
      {{"state:lunar:new-hlf"}, "no state 'lunar:new-hlf'; did you mean 'lunar:new-half'?"},
      // A state is no event family, nor the other way round.
      {{"event:state:lunar:new-half"}, "no event family 'state:lunar:new-half'"},
      {{"state:lunation:new"}, "no state 'lunation:new'"},
      {{"event:lunation:new:hodl=3"}, "no key 'hodl'; did you mean 'hold'?"},
      {{"state:lunar:new-half:hold=3"}, "no key 'hold'; did you mean 'side'?"},
      {{"event:lunation:new:hold=0"}, "hold must be a whole number of trading days from 1 to 250, not '0'"},
      {{"event:lunation:new:hold=251"}, "not '251'"},
      {{"event:lunation:new:hold=1|x"}, "not 'x'"},
      {{"event:lunation:new:hold="}, "not ''"},
      {{"event:lunation:new:hold=1||2"}, "not ''"},
      {{"event:lunation:new:side=long-short"}, "no side 'long-short'; did you mean 'short'?"},
      {{"state:lunar:new-half:side=lnog"}, "no side 'lnog'; did you mean 'long'?"},
      {{"event:lunation:new:hold=2|2"}, "a value given twice: '2'"},
      {{"event:lunation:new:hold=1:hold=2"}, "a key given twice: 'hold'"},
      {{"event:lunation:new:hold=1", "event:lunation:new:side=long"},
       "configuration 'event:lunation:new:hold=1:side=long' is given twice"},
      {{"forecast:h=5"}, "'forecast' is not built yet"},
      {{}, "no rule given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      ExpandRules(c.rules);
      ADD_FAILURE() << "no error";
    } catch (const RuleError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Rules, TooManyConfigurationsAreRefused) {
  std::string holds = "1";
  for (int h = 2; h <= 250; ++h) holds += "|" + std::to_string(h);
  std::vector<std::string> rules;
  for (const char* family : {"lunation:new", "lunation:full"}) rules.push_back(std::string("event:") + family + ":hold=" + holds + ":side=long|short");
  EXPECT_EQ(ExpandRules(rules).size(), 1000u);
  std::vector<std::string> many;
  // 201 grids of 500: the count is refused before the repeats are looked for.
  for (int i = 0; i < 201; ++i) many.push_back("event:lunation:new:hold=" + holds + ":side=long|short");
  try {
    ExpandRules(many);
    ADD_FAILURE() << "no error";
  } catch (const RuleError& e) {
    EXPECT_NE(std::string(e.what()).find("more than 100000 configurations"), std::string::npos) << e.what();
  }
}

TEST(Rules, RulesFileSkipsCommentsAndBlankLines) {
  EXPECT_EQ(RulesOfText("# lunar rules\n\nevent:lunation:new:hold=1|2  # short holds\r\n  state:lunar:new-half\n"),
            (std::vector<std::string>{"event:lunation:new:hold=1|2", "state:lunar:new-half"}));
}

}  // namespace
}  // namespace sd::backtest
