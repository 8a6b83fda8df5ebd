#pragma once
// What a backtest writes: the JSON document, a CSV row per configuration, the text summary, and
// the details (a row per configuration and day) from which an outsider recomputes every figure.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backtest/backtest.h"

namespace sd::backtest {

// The settings as the output states them.
struct BacktestContext {
  std::string ZoneName, From, To;
  std::vector<std::string> Rules;  // as given, in order
  BacktestSettings Settings;
};

inline constexpr const char* kBacktestDetailsHeader = "config,date,position,gross_return,cost,net_return";

nlohmann::ordered_json BacktestJson(const BacktestContext& c, const std::vector<study::StudySeries>& series,
                            const BacktestResult& r);
std::string BacktestCsv(const BacktestResult& r);
// The benchmark and the 20 configurations of highest net Sharpe.
std::string BacktestText(const BacktestContext& c, const std::vector<study::StudySeries>& series,
                         const BacktestResult& r);
std::string BacktestDetails(const BacktestResult& r);

}  // namespace sd::backtest
