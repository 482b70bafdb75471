#pragma once
// Reading the results of a result file back, in either format.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorvant {

// One result array as read back: its extents and its column-major values.
struct LoadedArray {
  std::vector<std::int64_t> dims;
  std::vector<double> data;
};
using LoadedResults = std::map<std::string, LoadedArray>;

// The results present in a .json or .mat result file, by name, with the
// encounter record ("encounter_track") when the file has it. Failures raise
// a HostError (kBadInputIdentifier) that names the file.
LoadedResults read_result_file(const std::string& path);

// The same for a file known to be of one format.
LoadedResults read_json_results(const std::string& path);
LoadedResults read_mat_results(const std::string& path);

}  // namespace quorvant
