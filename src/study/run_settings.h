#pragma once
// A run's settings described once, as a list: each setting by name, with its value as the
// document holds it, whether it changes the result, and where the reader is shown it. The
// document's settings, the report's table, the fingerprint that decides whether two partial files
// are of one run and what a partial file stores all come from one such list, so a setting cannot
// be shown and yet left out of the fingerprint. Nothing here knows which settings a study has:
// another kind of run in shards describes its own.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sd::study {

struct Setting {
  std::string Name;              // the document's key and the fingerprint's word: "window"
  nlohmann::ordered_json Value;  // as the document holds it: 10, "2001-01-02", null, ["lunation"]
  // In the fingerprint: two runs that differ in it differ in their result. What the program alone
  // fixes is left to the program's line of the fingerprint.
  bool ChangesResult = true;
  bool InDocument = true;  // among the document's settings
  // The report's table: the row's place (-1: not shown there), its label and this setting's text
  // in it. Settings of one row are joined in the list's order, each after the first with Join.
  int Row = -1;
  std::string Label, Text, Join = ", ";
};
using SettingList = std::vector<Setting>;

// "name value", one a line, of every setting that changes the result (strings as they are, other
// values as JSON).
std::string FingerprintText(const SettingList& settings);
// {name: value} of the settings the document shows, in the list's order.
nlohmann::ordered_json DocumentSettings(const SettingList& settings);
// The report's rows, in their order: (label, text).
std::vector<std::pair<std::string, std::string>> ReportRows(const SettingList& settings);
// {name: value} of every setting: what a partial file stores, and reads back.
nlohmann::ordered_json StoredSettings(const SettingList& settings);

}  // namespace sd::study
