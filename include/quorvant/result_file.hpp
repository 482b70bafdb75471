#pragma once
// Result files in JSON: the printed lines and the results of one run.
//
// {"complete": every copy finished, "finished_copies": [their 1-based
// numbers], "rotation": "conserving" (only when that rotation scheme ran),
// "summary": {the run summary, when one is given}, "console":
// [lines without their newline], "results": {name:
// {"size": [...], "data": [column-major values]}, ...}}, the results in
// output order (kResultNames). Numbers are written as format_number writes
// them: 17 significant digits, "NaN", "Inf" or "-Inf".

#include <string>
#include <vector>

#include "quorvant/parameters.hpp"

namespace quorvant {

// summary_json: one JSON object on one line (a trailing newline is dropped),
// stored as "summary"; empty for none.
std::string format_results(const ParameterRecord& params, const ResultArrays& results,
                           const std::vector<std::string>& console_lines, const std::string& summary_json = "");
// Written to a temporary file beside path and renamed, so that path never
// holds a partial file. Failures raise a HostError ("quorvant:fileError")
// that names the file.
void write_result_file(const std::string& path, const ParameterRecord& params, const ResultArrays& results,
                       const std::vector<std::string>& console_lines, const std::string& summary_json = "");

}  // namespace quorvant
