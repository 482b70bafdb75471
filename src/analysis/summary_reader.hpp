#pragma once
// The summary figures stored in a result file ("summary" of a JSON result
// file, the struct "summary" of a MAT-file), by name; null and non-numbers
// become NaN. A file without a summary gives an empty map.

#include <map>
#include <optional>
#include <string>

#include "io/result_reader.hpp"

namespace quorvant {

using SummaryValues = std::map<std::string, double>;

// The file must already have passed read_result_file (which checks it).
SummaryValues read_summary_values(const std::string& path);

// The encounter record of a result file (ResultArrays::encounter_track,
// 3 x S x K: per step of each copy the number of encounters that ended in it,
// their sum of g^2 and of g^2 (1 - cos chi)), for the cross section from the
// encounters; nullopt when the file has none (a file written before runs
// kept it, or a run that did not keep every step). One that is not 3 x S x K
// raises a HostError (kBadInputIdentifier) naming the file.
std::optional<LoadedArray> read_encounter_track(const std::string& path);

}  // namespace quorvant
