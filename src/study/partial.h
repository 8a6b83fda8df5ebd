#pragma once
// A shard of an event study as a file: what `stockdyn study --shard I/N --partial FILE` writes and
// `stockdyn study merge` reads back. Every partial carries the run's fingerprint (the program, the
// settings that change the result, the content of its inputs) and the study's settings as its
// description gives them; shard 0 carries also what the document shows of the series (their
// dates) and of each family and state without its null, the others only the null of their own
// units. None carries the observations themselves (the bulk of a study, and the same in every
// shard): a merge that writes the details finds them again from the inputs. So a partial is small
// next to the prices it was made from. A partial is read as the input it is (run_file.h): every
// count, index and length it holds is checked against the settings before it is used.
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "astro/chart_data.h"
#include "study/document.h"
#include "study/run_file.h"
#include "study/study.h"

namespace sd::study {

// The first bytes of every partial file.
inline constexpr std::string_view kPartialMark = "{\"stockdyn_study_partial\":";

struct Partial {
  Fingerprint Print;
  StudyContext Context;             // from the stored settings, which match the fingerprint
  std::vector<StudySeries> Series;  // shard 0 only; a series' Natal points into Charts when it had one
  StudyShard Shard;                 // its Observed without the events of the families and the runs of the states
  // The document says only whether a series had a natal chart; a merged study has the fact, not
  // the chart.
  std::deque<astro::ChartData> Charts;
};

// The partial file of `shard` (shard 0 with the series and what was observed).
std::string PartialText(const Fingerprint& print, const StudyContext& context, const std::vector<StudySeries>& series,
                        const StudyShard& shard);
// Throws PartialError naming `name` and the field when `text` is not one whole partial file (a
// truncated one included) or holds what its settings cannot give.
Partial ParsePartial(const std::string& text, const std::string& name);
Partial ReadPartial(const std::string& path);

// The study's settings from their stored description; PartialError naming `stored`'s file and the
// setting when one is of the wrong type or outside what the command line accepts.
StudyContext ContextOfSettings(const Field& stored);

// The whole study from the partials of one run, named by their files, in any order. Throws
// PartialError when they are of different runs (naming the two files and what differs), when a
// shard is missing or given twice, or when a shard does not fit shard 0 (naming it).
struct MergedStudy {
  const Partial* First = nullptr;  // shard 0: its context and series
  StudyResult Result;
};
MergedStudy MergePartials(const std::vector<std::pair<std::string, Partial>>& partials);

}  // namespace sd::study
