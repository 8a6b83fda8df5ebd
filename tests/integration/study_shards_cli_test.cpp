// stockdyn study in shards as a cluster runs it: each shard a process of its own writing its
// partial file, `study merge` writing the whole study's document, details and report byte for
// byte, whatever the number of shards and the order the files are named in; and every set of
// files that is not one whole run refused with nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/scratch_dir.h"
#include "child_process.h"
#include "price_walk.h"

namespace sd {
namespace {

namespace fs = std::filesystem;
using sd::testing::ChildResult;
using sd::testing::RunTool;

class StudyShardsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    using std::chrono::day;
    using std::chrono::month;
    using std::chrono::year;
    Write("prices/a.csv", Walk(year{1994} / month{1} / day{3}, year{1996} / month{6} / day{28}, 11));
    Write("prices/ibm.csv", Walk(year{1994} / month{6} / day{1}, year{1996} / month{12} / day{31}, 12));
    universe_ = Write("universe.csv", "prices,label,security\nprices/a.csv,walk a,\nprices/ibm.csv,ibm,IBM Corp\n");
  }
  std::string Write(const std::string& name, const std::string& text) { return scratch_.Write(name, text); }
  std::string File(const std::string& name) const { return scratch_.File(name); }

  static std::string Read(const std::string& path) { return testing_support::ScratchDir::ReadAll(path); }

  static std::string Walk(std::chrono::sys_days first, std::chrono::sys_days last, unsigned seed) {
    return sd::testing::WalkCsv(first, last, seed);
  }

  std::vector<std::string> Study(const std::string& permutations = "19") {
    return {"study", "--universe", universe_, "--zone", "-5", "--permutations", permutations, "--random-natal", "3",
            "--window", "5", "--horizon", "3", "--families",
            "lunation,station,ingress:1,aspect:0:1,natal:0,natal:1:0,state:lunar,state:retrograde,state:sign:0"};
  }

  // Runs shards 0..count-1 of `study`, each writing its partial file named after `tag`.
  std::vector<std::string> Shards(const std::vector<std::string>& study, int count, const std::string& tag) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      const std::string path = File(tag + "-" + std::to_string(i) + ".partial");
      std::vector<std::string> args = study;
      args.insert(args.end(), {"--shard", std::to_string(i) + "/" + std::to_string(count), "--partial", path});
      const ChildResult r = RunTool(args);
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "stockdyn study: written to " + path + "\n");
      paths.push_back(path);
    }
    return paths;
  }

  testing_support::ScratchDir scratch_;
  std::string universe_;
};

TEST_F(StudyShardsCommand, MergeWritesTheWholeStudyByteForByteInAnyOrder) {
  const std::string details = File("details.csv"), report = File("report.html");
  std::vector<std::string> whole_args = Study();
  whole_args.insert(whole_args.end(), {"--details", details, "--report", report});
  const ChildResult whole = RunTool(whole_args);
  ASSERT_EQ(whole.exit_status, 0) << whole.err;
  const std::string whole_details = Read(details), whole_report = Read(report);
  // What could differ is there: bands of tested families, natal families' random charts.
  const nlohmann::json doc = nlohmann::json::parse(whole.out);
  int banded = 0, random = 0;
  for (const auto& f : doc["families"]) {
    banded += f["band"].is_object();
    random += f["random_natal"].is_object() && f["random_natal"]["charts"] == 3;
  }
  ASSERT_GT(banded, 10);
  ASSERT_GT(random, 10);
  std::mt19937 shuffle(3);
  for (int count : {1, 2, 3, 7}) {
    SCOPED_TRACE(count);
    std::vector<std::string> parts = Shards(Study(), count, "n" + std::to_string(count));
    std::shuffle(parts.begin(), parts.end(), shuffle);
    const std::string merged_details = File("merged-details.csv");
    const std::string merged_report = File("merged-report.html");
    std::vector<std::string> merge = {"study", "merge"};
    merge.insert(merge.end(), parts.begin(), parts.end());
    merge.insert(merge.end(), {"--details", merged_details, "--report", merged_report});
    const ChildResult r = RunTool(merge);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, whole.out);
    EXPECT_EQ(Read(merged_details), whole_details);
    EXPECT_EQ(Read(merged_report), whole_report);
    fs::remove(merged_details);
    fs::remove(merged_report);
    if (count == 3)
      for (const char* format : {"csv", "text"}) {
        std::vector<std::string> as_whole = Study(), as_merge = {"study", "merge", "--format", format};
        as_whole.insert(as_whole.end(), {"--format", format});
        as_merge.insert(as_merge.end(), parts.begin(), parts.end());
        const ChildResult a = RunTool(as_whole), b = RunTool(as_merge);
        ASSERT_EQ(a.exit_status, 0) << a.err;
        EXPECT_EQ(b.exit_status, 0) << b.err;
        EXPECT_EQ(b.out, a.out) << format;
      }
  }
}

TEST_F(StudyShardsCommand, MergeRefusesWhatIsNotOneWholeRunAndWritesNothing) {
  const std::vector<std::string> three = Shards(Study(), 3, "run");
  const std::vector<std::string> other = Shards(Study("29"), 3, "other");
  const std::string cut = Write("cut.partial", Read(three[1]).substr(0, Read(three[1]).size() * 2 / 3));
  // A price file changed after the first shards ran: the last shard reads other bytes.
  const std::string saved = Read(File("prices/a.csv"));
  Write("prices/a.csv", saved + "1996-07-01,51.5\n");
  const std::vector<std::string> changed = Shards(Study(), 3, "changed");
  Write("prices/a.csv", saved);
  const struct {
    const char* what;
    std::vector<std::string> files;
    std::string message;
  } cases[] = {
      {"a shard missing", {three[0], three[2]}, "shard 1 of 3 is missing: the merge needs the partial file of every shard"},
      {"a shard twice", {three[0], three[1], three[1], three[2]}, "shard 1 of 3 is given twice: " + three[1] + " and " + three[1]},
      {"other arguments", {three[0], three[1], other[2]},
       three[0] + " and " + other[2] + " are not of the same run: their arguments differ ('permutations 19' in one, "
       "'permutations 29' in the other)"},
      {"other input", {three[0], three[1], changed[2]},
       three[0] + " and " + changed[2] + " are not of the same run: their input files differ ('" +
           File("prices/a.csv")},
      {"truncated", {three[0], cut, three[2]}, cut + ": truncated or damaged"},
      {"not a partial", {three[0], universe_, three[2]}, universe_ + ": not a partial file"},
  };
  const std::string report = File("report.html");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> merge = {"study", "merge"};
    merge.insert(merge.end(), c.files.begin(), c.files.end());
    merge.insert(merge.end(), {"--report", report});
    const ChildResult r = RunTool(merge);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("stockdyn study merge: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(report));
  }
  // The details are found again from the inputs at the merge: not from inputs that changed.
  Write("prices/a.csv", saved + "1996-07-01,51.5\n");
  const std::string details = File("details.csv");
  const ChildResult r = RunTool({"study", "merge", three[0], three[1], three[2], "--details", details});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("--details: the study's input files changed since its shards ran ('" +
                       File("prices/a.csv")),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(details));
}

// A partial file is input like any other: crafted ones (found by an audit) are refused, exit 1,
// naming the file and the field, with nothing on stdout and no file written; none hangs, crashes
// or reads out of bounds.
TEST_F(StudyShardsCommand, MergeRefusesCraftedPartialsNamingTheFileAndTheField) {
  using json = nlohmann::ordered_json;
  const std::vector<std::string> three = Shards(Study(), 3, "run");
  std::vector<json> parts;
  for (const std::string& p : three) parts.push_back(json::parse(Read(p)));
  size_t state_shard = 0;
  while (state_shard < 3 && parts[state_shard]["null"]["states"].empty()) ++state_shard;
  ASSERT_LT(state_shard, 3u);
  size_t family_shard = 0;
  while (family_shard < 3 && parts[family_shard]["null"]["families"].empty()) ++family_shard;
  ASSERT_LT(family_shard, 3u);
  // The three files with shard `shard` replaced by `file`.
  auto with = [&](size_t shard, const std::string& file) {
    std::vector<std::string> files = three;
    files[shard] = file;
    return files;
  };
  int crafted = 0;
  auto edited = [&](size_t shard, const std::string& pointer, const json& value) {
    json j = parts[shard];
    j[json::json_pointer(pointer)] = value;
    std::string tag = pointer;
    for (char& ch : tag)
      if (ch == '/') ch = '-';
    return with(shard, Write("crafted" + std::to_string(shard) + tag + "-" + std::to_string(++crafted) + ".partial",
                             j.dump()));
  };
  const std::string fifo = File("fifo.partial"), zero = File("zero.partial"), big = File("big.partial");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", zero);
  {
    std::ofstream(big) << "{\"stockdyn_study_partial\":2,";
    fs::resize_file(big, 65 * 1024 * 1024);  // sparse: no disk used
  }
  std::string deep = Read(three[1]);
  deep.insert(deep.find("\"null\":"), "\"x\":" + std::string(100000, '[') + "0" + std::string(100000, ']') + ",");
  std::string huge_number = Read(three[0]);
  huge_number.insert(huge_number.find("\"stat\":") + 7, "1e999,\"s\":");
  const struct {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> says;  // the file and the field
    bool report = false;
  } cases[] = {
      {"a negative state index", edited(state_shard, "/null/states/0/0", -1),
       {"crafted" + std::to_string(state_shard), ": null.states[0][0]: must be a whole number from 0 to"}},
      {"no returns", edited(0, "/observed/returns", json::array()),
       {"crafted0", ": observed.returns: has 0 values where the settings give 2"}},
      {"an empty curve with a report", edited(0, "/observed/families/0/car", json::array()),
       {"crafted0", ": observed.families[0].car: has 0 values where the settings give 11"}, true},
      {"a curve of two values with a report", edited(0, "/observed/families/0/car", json::array({0.5, 0.25})),
       {"crafted0", ": observed.families[0].car: has 2 values where the settings give 11"}, true},
      {"shards past 32 bits", {[&] {
         json j = parts[0];
         j["shards"] = 4294967297ULL;
         return Write("crafted-shards.partial", j.dump());
       }()},
       {"crafted-shards.partial: shards: must be a whole number from 1 to 100000"}},
      {"three hundred million shards", edited(1, "/shards", 300000000), {"crafted1", ": shards: must be a whole number"}},
      {"a huge window with a report", edited(0, "/settings/window", 100000000),
       {"crafted0", ": settings.window: must be from 1 to 250"}, true},
      {"a negative p", edited(family_shard, "/null/families/0/1", -5),
       {"crafted" + std::to_string(family_shard), ": null.families[0][1]: a p-value must be from 0 to 1"}},
      {"negative days in", edited(0, "/observed/states/0/sums/2", -1),
       {"crafted0", ": observed.states[0].sums[2]: must be a whole number from 0"}},
      {"an overflowing day step", edited(0, "/series/0/dates/5", 4000000000LL),
       {"crafted0", ": series[0].dates[5]: must be a whole number from 1 to"}},
      {"a negative seed", edited(1, "/settings/seed", -1), {"crafted1", ": settings.seed: must be a whole number from 0"}},
      {"a stored command line", edited(1, "/study", json::array({"--help"})), {"crafted1", ": 'study' is no field"}},
      {"settings other than the fingerprint's", edited(1, "/settings/window", 250),
       {"crafted1", ": settings: do not match the fingerprint's arguments ('window 250' in one, 'window 5' in the other)"}},
      {"a number beyond a double", with(0, Write("huge-number.partial", huge_number)),
       {"huge-number.partial: damaged: ", "1e999"}},
      {"a hundred thousand brackets", with(1, Write("deep.partial", deep)), {"deep.partial: damaged: its JSON nests deeper"}},
      {"a FIFO", with(1, fifo), {fifo, "not a regular file"}},
      {"a link to /dev/zero", with(1, zero), {zero, "not a regular file"}},
      {"65 MiB", with(1, big), {big, "larger than 64 MiB"}},
  };
  const std::string report = File("report.html");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> merge = {"study", "merge"};
    merge.insert(merge.end(), c.files.begin(), c.files.end());
    if (c.report) merge.insert(merge.end(), {"--report", report});
    const ChildResult r = RunTool(merge, 60);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("stockdyn study merge: ", 0), 0u) << r.err;
    for (const std::string& part : c.says) EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
    EXPECT_FALSE(fs::exists(report));
  }
}

// The fingerprint hashes its inputs through the same checked open as every data file: a FIFO in
// a data file's place is refused by a shard and by a merge's details, not waited on forever.
TEST_F(StudyShardsCommand, FingerprintsReadTheirInputsAsDataFilesAre) {
  // A program directory with the model but a FIFO for the natal database; the universe names no
  // security, so only the fingerprint reads the database.
  fs::create_directories(File("exe"));
  fs::copy_file(std::string(STOCKDYN_EXE_DIR) + "/stock.hyp", File("exe/stock.hyp"));
  ASSERT_EQ(mkfifo(File("exe/Nyse.mil").c_str(), 0644), 0);
  const std::string plain = Write("plain.csv", "prices,label,security\nprices/a.csv,walk a,\n");
  const std::string partial = File("fifo-dir.partial");
  const ChildResult shard = RunTool({"study", "--universe", plain, "--dir", File("exe"), "--permutations", "9",
                                     "--families", "lunation", "--shard", "0/2", "--partial", partial},
                                    60);
  EXPECT_FALSE(shard.timed_out);
  EXPECT_EQ(shard.exit_status, 1) << shard.err;
  EXPECT_NE(shard.err.find(File("exe/Nyse.mil")), std::string::npos) << shard.err;
  EXPECT_NE(shard.err.find("not a regular file"), std::string::npos) << shard.err;
  EXPECT_FALSE(fs::exists(partial));

  // A price file replaced by a FIFO, then by a link to /dev/zero, after the shards ran.
  const std::vector<std::string> two = Shards(Study(), 2, "run");
  const std::string prices = File("prices/a.csv"), details = File("details.csv");
  for (const char* kind : {"fifo", "zero"}) {
    SCOPED_TRACE(kind);
    fs::remove(prices);
    if (std::string(kind) == "fifo")
      ASSERT_EQ(mkfifo(prices.c_str(), 0644), 0);
    else
      fs::create_symlink("/dev/zero", prices);
    const ChildResult r = RunTool({"study", "merge", two[0], two[1], "--details", details}, 60);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(prices + ": cannot read: not a regular file"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(details));
  }
}

TEST_F(StudyShardsCommand, ShardOptionsThatCannotBeRunAreUsageErrors) {
  const std::string partial = File("p.partial");
  const struct {
    std::vector<std::string> extra;
    const char* message;
  } cases[] = {
      {{"--shard", "3/3", "--partial", partial}, "--shard must be I/N"},
      {{"--shard", "0/0", "--partial", partial}, "--shard must be I/N"},
      {{"--shard", "1", "--partial", partial}, "--shard must be I/N"},
      {{"--shard", "a/2", "--partial", partial}, "--shard must be I/N"},
      {{"--shard", "0/2"}, "--shard and --partial go together"},
      {{"--partial", partial}, "--shard and --partial go together"},
      {{"--shard", "0/2", "--partial", partial, "--format", "csv"}, "go to 'stockdyn study merge'"},
      {{"--shard", "0/2", "--partial", partial, "--details", partial + ".csv"}, "go to 'stockdyn study merge'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = Study();
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ChildResult r = RunTool(args);
    EXPECT_EQ(r.exit_status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(partial));
  }
  const ChildResult none = RunTool({"study", "merge"});
  EXPECT_EQ(none.exit_status, 2);
  EXPECT_NE(none.err.find("name the partial file of every shard"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace sd
