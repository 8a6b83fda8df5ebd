#include "study/run_file.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "data/data_error.h"

namespace sd::study {

namespace {

using json = nlohmann::ordered_json;

// The hash of a file's content as the data files' tags take it; "-" when it is not there.
std::string FileHash(const std::string& path, uint64_t max_bytes) { return data::DataFileHash(path, max_bytes); }

struct TooDeep {};

}  // namespace

std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string la, lb;
  while (true) {
    const bool more_a = static_cast<bool>(std::getline(x, la)), more_b = static_cast<bool>(std::getline(y, lb));
    if (!more_a && !more_b) return "";
    if (!more_a) la = "(nothing)";
    if (!more_b) lb = "(nothing)";
    if (la != lb) return "'" + la + "' in one, '" + lb + "' in the other";
  }
}

std::string ProgramFingerprint(const std::string& version) {
  // The program's own file: a build far larger than any real one is a fault of the machine.
  return version + ", build " + FileHash("/proc/self/exe", 4096 * data::kMiB);
}

std::string InputsFingerprint(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& p : paths) out += p + " " + FileHash(p, kInputFileMaxBytes) + "\n";
  return out;
}

std::string ReadPartialBytes(const std::string& path) {
  try {
    return *data::ReadDataFile(path, kPartialFileMaxBytes, /*missing_ok=*/false);
  } catch (const data::DataFileError& e) {
    throw PartialError(e.what());
  }
}

json ParsePartialJson(const std::string& text, const std::string& name, std::string_view mark) {
  if (text.compare(0, mark.size(), mark) != 0)
    throw PartialError(name + ": not a partial file (those begin " + std::string(mark) + ")");
  // The parser keeps its own stack, but a value nested thousands deep is copied and freed by
  // recursion: it is refused while it is read.
  const json::parser_callback_t depth = [](int level, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        level >= kPartialMaxDepth)
      throw TooDeep{};
    return true;
  };
  try {
    return json::parse(text, depth);
  } catch (const TooDeep&) {
    throw PartialError(name + ": damaged: its JSON nests deeper than " + std::to_string(kPartialMaxDepth) +
                       " levels, which no partial file does");
  } catch (const json::parse_error&) {
    throw PartialError(name + ": truncated or damaged: it does not hold one whole partial file (" +
                       std::to_string(text.size()) + " bytes); run its shard again");
  } catch (const json::exception& e) {
    // A number beyond a double's range (1e999) among them.
    throw PartialError(name + ": damaged: " + e.what());
  }
}

Field::Field(const json& value, std::string file, std::string path)
    : value_(value), file_(std::move(file)), path_(std::move(path)) {}

void Field::Fail(const std::string& why) const {
  throw PartialError(file_ + ": " + (path_.empty() ? "" : path_ + ": ") + why);
}

Field Field::operator[](std::string_view key) const {
  if (!value_.is_object()) Fail("must be an object, not " + std::string(value_.type_name()));
  const auto it = value_.find(std::string(key));
  const std::string path = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  if (it == value_.end()) throw PartialError(file_ + ": " + path + ": missing");
  return Field(*it, file_, path);
}

Field Field::operator[](size_t index) const {
  if (!value_.is_array()) Fail("must be an array, not " + std::string(value_.type_name()));
  if (index >= value_.size()) Fail("has " + std::to_string(value_.size()) + " values, not " + std::to_string(index + 1));
  return Field(value_[index], file_, path_ + "[" + std::to_string(index) + "]");
}

void Field::Keys(std::initializer_list<const char*> keys) const {
  if (!value_.is_object()) Fail("must be an object, not " + std::string(value_.type_name()));
  for (const auto& [key, value] : value_.items()) {
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) Fail("'" + key + "' is no field of a partial file");
  }
  for (const char* k : keys) (*this)[k];
}

void Field::Length(size_t size) const {
  if (!value_.is_array()) Fail("must be an array, not " + std::string(value_.type_name()));
  if (value_.size() != size)
    Fail("has " + std::to_string(value_.size()) + " values where the settings give " + std::to_string(size));
}

size_t Field::Length(size_t lo, size_t hi) const {
  if (!value_.is_array()) Fail("must be an array, not " + std::string(value_.type_name()));
  if (value_.size() < lo || value_.size() > hi)
    Fail("has " + std::to_string(value_.size()) + " values, not " + std::to_string(lo) + " to " + std::to_string(hi));
  return value_.size();
}

long long Field::Integer(long long lo, long long hi) const {
  const std::string range = "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  if (value_.is_number_unsigned()) {
    const uint64_t v = value_.get<uint64_t>();
    if (hi < 0 || v > static_cast<uint64_t>(hi) || static_cast<long long>(v) < lo) Fail(range + ", not " + value_.dump());
    return static_cast<long long>(v);
  }
  if (!value_.is_number_integer()) Fail(range + ", not " + value_.dump());
  const int64_t v = value_.get<int64_t>();
  if (v < lo || v > hi) Fail(range + ", not " + value_.dump());
  return v;
}

uint64_t Field::Unsigned(uint64_t hi) const {
  if (!value_.is_number_integer() || (!value_.is_number_unsigned() && value_.get<int64_t>() < 0) ||
      value_.get<uint64_t>() > hi)
    Fail("must be a whole number from 0 to " + std::to_string(hi) + ", not " + value_.dump());
  return value_.get<uint64_t>();
}

double Field::Number() const {
  if (value_.is_null()) return std::numeric_limits<double>::quiet_NaN();
  if (!value_.is_number()) Fail("must be a number or null, not " + std::string(value_.type_name()));
  const double v = value_.get<double>();
  if (!std::isfinite(v)) Fail("must be a finite number");
  return v;
}

std::string Field::Text() const {
  if (!value_.is_string()) Fail("must be a string, not " + std::string(value_.type_name()));
  return value_.get<std::string>();
}

bool Field::Flag() const {
  if (!value_.is_boolean()) Fail("must be true or false, not " + std::string(value_.type_name()));
  return value_.get<bool>();
}

void CheckStoredSettings(const Field& stored, const SettingList& described, const std::string& arguments) {
  const json& j = stored.Json();
  if (!j.is_object()) stored.Fail("must be an object, not " + std::string(j.type_name()));
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const Setting& s : described) known = known || s.Name == key;
    if (!known) stored.Fail("'" + key + "' is no setting of this run");
  }
  for (const Setting& s : described) {
    const Field value = stored[s.Name];
    if (value.Json() != s.Value)
      value.Fail("reads back as " + s.Value.dump() + ", not as the " + value.Json().dump() + " stored");
  }
  if (FingerprintText(described) != arguments)
    stored.Fail("do not match the fingerprint's arguments (" + FirstDifference(FingerprintText(described), arguments) +
                ")");
}

std::vector<size_t> ShardOrder(const std::vector<ShardFile>& files) {
  if (files.empty()) throw PartialError("no partial files to merge");
  const ShardFile& first = files.front();
  const int count = first.Count;
  std::vector<size_t> at(static_cast<size_t>(count), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const ShardFile& f = files[i];
    const std::string pair = first.Name + " and " + f.Name + " are not of the same run: ";
    if (f.Print->Program != first.Print->Program)
      throw PartialError(pair + "different programs wrote them (" +
                         FirstDifference(first.Print->Program, f.Print->Program) + ")");
    if (f.Count != count)
      throw PartialError(pair + "one is a shard of " + std::to_string(count) + ", the other of " +
                         std::to_string(f.Count));
    if (f.Print->Arguments != first.Print->Arguments)
      throw PartialError(pair + "their arguments differ (" +
                         FirstDifference(first.Print->Arguments, f.Print->Arguments) + ")");
    if (f.Print->Inputs != first.Print->Inputs)
      throw PartialError(pair + "their input files differ (" + FirstDifference(first.Print->Inputs, f.Print->Inputs) +
                         ")");
    if (f.Index < 0 || f.Index >= count)
      throw PartialError(f.Name + ": shard " + std::to_string(f.Index) + " of " + std::to_string(count) + " cannot be");
    size_t& slot = at[static_cast<size_t>(f.Index)];
    if (slot != files.size())
      throw PartialError("shard " + std::to_string(f.Index) + " of " + std::to_string(count) +
                         " is given twice: " + files[slot].Name + " and " + f.Name);
    slot = i;
  }
  std::string missing;
  int missing_count = 0;
  for (int i = 0; i < count; ++i)
    if (at[static_cast<size_t>(i)] == files.size() && ++missing_count <= 10)
      missing += (missing.empty() ? "" : ", ") + std::to_string(i);
  if (missing_count)
    throw PartialError(std::string(missing_count == 1 ? "shard " : "shards ") + missing +
                       (missing_count > 10 ? " and " + std::to_string(missing_count - 10) + " more" : "") + " of " +
                       std::to_string(count) + (missing_count == 1 ? " is" : " are") +
                       " missing: the merge needs the partial file of every shard");
  return at;
}

}  // namespace sd::study
