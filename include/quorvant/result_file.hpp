#pragma once
// Result files in JSON: the printed lines and the results of one run.
//
// {"complete": every copy finished, "finished_copies": [their 1-based
// numbers], "rotation": "conserving" (only when that rotation scheme ran),
// "summary": {the run summary, when one is given}, "console":
// [lines without their newline], "results": {name:
// {"size": [...], "data": [column-major values]}, ...}}, the results in
// output order (kResultNames), then "encounter_track" in the same form when
// the run kept the encounter record. Numbers are written as format_number
// writes them: 17 significant digits, "NaN", "Inf" or "-Inf".
//
// A run that kept only every M-th step adds "track_every": M after
// "finished_copies" (M = 0: no step histories, results 3 to 6 are left out).
// A part of a split run adds "part": {"first_copy", "last_copy", "copies":
// K, "inputs_hash", "line_copies": [the copy of each console line, 0 for the
// prologue], and in molecular mode "quat_track" (the orientation history, as
// a result is written)} there and "inputs" (the parameter object it ran) after
// "results"; its results hold its copies first_copy..last_copy in order (as
// a run of that many copies), its "finished_copies" their copy numbers.

#include <cstdint>
#include <string>
#include <vector>

#include "quorvant/parameters.hpp"
#include "quorvant/simulation_options.hpp"

namespace quorvant {

// What the result file of a part of a split run holds besides its results.
struct RunPart {
  std::int64_t first_copy = 1;
  std::int64_t last_copy = 0;
  std::int64_t copies = 0;          // K of the whole run
  std::string inputs_hash;          // inputs_hash of the inputs (before the run)
  std::vector<double> line_copies;  // the copy of each console line (0: the prologue)
  std::string inputs_json;          // the inputs as a parameter file (before the run)
  // Why the part ran its rotation scheme, for the summary of the merged run
  // ("rotation_source" in the part object; unknown: not recorded).
  RotationSource rotation_source = RotationSource::unknown;
};

// A digest of the inputs as a parameter file writes them (description left
// out): "fnv1a64:" and 16 hex digits. Equal inputs give equal digests.
std::string inputs_hash(const ParameterRecord& params);

// summary_json: one JSON object on one line (a trailing newline is dropped),
// stored as "summary"; empty for none.
std::string format_results(const ParameterRecord& params, const ResultArrays& results,
                           const std::vector<std::string>& console_lines, const std::string& summary_json = "",
                           const RunPart* part = nullptr);
// Written to a temporary file beside path and renamed, so that path never
// holds a partial file. Failures raise a HostError ("quorvant:fileError")
// that names the file.
void write_result_file(const std::string& path, const ParameterRecord& params, const ResultArrays& results,
                       const std::vector<std::string>& console_lines, const std::string& summary_json = "",
                       const RunPart* part = nullptr);

}  // namespace quorvant
