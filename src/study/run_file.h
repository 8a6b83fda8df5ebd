#pragma once
// What every run cut into shards shares in its partial files, whatever it computes: the
// fingerprint that says which run a file belongs to, the check that the files given are every
// shard of one run each once, and the reading of a file that came from elsewhere (another
// machine of a cluster, a shared directory, an old run) as the input it is: opened as a data file
// is, its size capped, its JSON's nesting bounded, and every field's type and range checked
// before it is used, an unknown field refused. A fault is told with the file and the field.
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/data_file.h"
#include "study/run_settings.h"

namespace sd::study {

// A partial file that cannot be merged; the message names the file and says why.
struct PartialError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What makes two shards parts of one run. Each field is text a person can read, one item a line,
// so that a refusal can say what differs.
struct Fingerprint {
  std::string Program;    // "stockdyn 0.1.0, build 1f2e...": the version and a hash of the program's bytes
  std::string Arguments;  // "window 10\n...": the settings that change the result (FingerprintText)
  std::string Inputs;     // "path hash\n" per input file
};

// The program's line of a fingerprint: `version`, then a hash of the running program's own file,
// since another build of the same version may round differently.
std::string ProgramFingerprint(const std::string& version);
// "path hash" for each file, one a line; "-" for a file that is not there. Read as data files are
// read: a FIFO, a device or a file above kInputFileMaxBytes is refused (DataFileError).
std::string InputsFingerprint(const std::vector<std::string>& paths);
inline constexpr uint64_t kInputFileMaxBytes = 256 * data::kMiB;
// The first line where two fingerprints' texts differ, as "'A' in one, 'B' in the other".
std::string FirstDifference(const std::string& a, const std::string& b);

// The most shards a run is cut into, as the command line allows and a partial file is held to.
inline constexpr int kMaxShards = 100000;
// A real partial file is a few MB at most (shard 0 of the Dow 30 over ten years: 0.9 MB; the
// dates of 500 securities over 30 years add about 8 MB).
inline constexpr uint64_t kPartialFileMaxBytes = 64 * data::kMiB;
// The deepest a partial file's JSON nests (arrays in arrays in objects): a few levels.
inline constexpr int kPartialMaxDepth = 8;

// The bytes of a partial file, opened as a data file (a regular file of at most
// kPartialFileMaxBytes); PartialError naming the file otherwise.
std::string ReadPartialBytes(const std::string& path);
// The JSON of a partial file's text, which begins with `mark` and nests at most kPartialMaxDepth
// deep; PartialError naming `name` otherwise.
nlohmann::ordered_json ParsePartialJson(const std::string& text, const std::string& name, std::string_view mark);

// One value of a partial file's JSON with where it is ("part0: null.families[3]"): each read checks
// the type and the range and throws PartialError with the file and the field's path.
class Field {
 public:
  Field(const nlohmann::ordered_json& value, std::string file, std::string path);
  // An object's member (missing refused), an array's element.
  Field operator[](std::string_view key) const;
  Field operator[](size_t index) const;
  // An object holding exactly these keys, no other.
  void Keys(std::initializer_list<const char*> keys) const;
  // An array of `size` values; of lo..hi values.
  void Length(size_t size) const;
  size_t Length(size_t lo, size_t hi) const;
  // A whole number in [lo, hi], checked before it is converted.
  long long Integer(long long lo, long long hi) const;
  int Int(int lo, int hi) const { return static_cast<int>(Integer(lo, hi)); }
  uint64_t Unsigned(uint64_t hi) const;
  // A finite number, or null read as NaN (what JSON has no word for).
  double Number() const;
  std::string Text() const;
  bool Flag() const;
  const nlohmann::ordered_json& Json() const { return value_; }
  const std::string& Path() const { return path_; }
  [[noreturn]] void Fail(const std::string& why) const;

 private:
  const nlohmann::ordered_json& value_;
  std::string file_, path_;
};

// A run's settings as a partial file stores them, against the description its run makes of them
// again from what was read: the same names and values, and the arguments of its fingerprint
// those settings give. Refused otherwise, naming the setting.
void CheckStoredSettings(const Field& stored, const SettingList& described, const std::string& arguments);

// Which shard of which run each file is.
struct ShardFile {
  std::string Name;
  const Fingerprint* Print = nullptr;
  int Index = 0, Count = 1;
};
// The files in shard order, each shard once: refused, naming the files and what differs, when
// they are of different runs, or a shard is missing or given twice.
std::vector<size_t> ShardOrder(const std::vector<ShardFile>& files);

}  // namespace sd::study
