#pragma once
// The summary figures stored in a result file ("summary" of a JSON result
// file, the struct "summary" of a MAT-file), by name; null and non-numbers
// become NaN. A file without a summary gives an empty map.

#include <map>
#include <string>

namespace quorvant {

using SummaryValues = std::map<std::string, double>;

// The file must already have passed read_result_file (which checks it).
SummaryValues read_summary_values(const std::string& path);

}  // namespace quorvant
