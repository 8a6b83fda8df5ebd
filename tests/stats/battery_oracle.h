#pragma once
// Runs tests/stats/battery_oracle.py, the battery computed independently with NumPy and SciPy,
// with Debian's Python (where python3-scipy lives).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

namespace sd::stats::testing {

inline nlohmann::json RunBatteryOracle(const nlohmann::json& input) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string stem = "sd_battery_" + std::to_string(::getpid());
  const std::string in = (dir / (stem + "_in.json")).string();
  const std::string out = (dir / (stem + "_out.json")).string();
  std::ofstream(in) << input.dump();
  const std::string cmd = std::string("/usr/bin/python3 ") + STOCKDYN_SOURCE_DIR + "/tests/stats/battery_oracle.py < " +
                          in + " > " + out;
  const int status = std::system(cmd.c_str());
  std::ifstream f(out);
  std::stringstream text;
  text << f.rdbuf();
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  if (status != 0) throw std::runtime_error("battery oracle failed (python3-scipy installed?)");
  return nlohmann::json::parse(text.str());
}

}  // namespace sd::stats::testing
