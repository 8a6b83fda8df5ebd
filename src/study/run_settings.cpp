#include "study/run_settings.h"

#include <algorithm>

namespace sd::study {

std::string FingerprintText(const SettingList& settings) {
  std::string out;
  for (const Setting& s : settings)
    if (s.ChangesResult)
      out += s.Name + " " + (s.Value.is_string() ? s.Value.get<std::string>() : s.Value.dump()) + "\n";
  return out;
}

nlohmann::ordered_json DocumentSettings(const SettingList& settings) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const Setting& s : settings)
    if (s.InDocument) out[s.Name] = s.Value;
  return out;
}

std::vector<std::pair<std::string, std::string>> ReportRows(const SettingList& settings) {
  std::vector<const Setting*> shown;
  for (const Setting& s : settings)
    if (s.Row >= 0) shown.push_back(&s);
  std::stable_sort(shown.begin(), shown.end(), [](const Setting* a, const Setting* b) { return a->Row < b->Row; });
  std::vector<std::pair<std::string, std::string>> rows;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i > 0 && shown[i]->Row == shown[i - 1]->Row)
      rows.back().second += shown[i]->Join + shown[i]->Text;
    else
      rows.emplace_back(shown[i]->Label, shown[i]->Text);
  }
  return rows;
}

nlohmann::ordered_json StoredSettings(const SettingList& settings) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const Setting& s : settings) out[s.Name] = s.Value;
  return out;
}

}  // namespace sd::study
