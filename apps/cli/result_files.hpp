#pragma once
// Result files in the two formats the command line knows, chosen by the
// file's extension: ".json" (the console lines and the 7 results) and ".mat"
// (MAT version 5: the 7 results under their names, "complete" (1 when every
// copy finished, else 0), "finished_copies" (a row of their 1-based numbers)
// and the summary figures as the struct "summary"). Readers load the results
// of either back.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "quorvant/parameters.hpp"
#include "cli/summary.hpp"

namespace quorvant::cli {

enum class ResultFormat { json, mat };

// By the extension, upper or lower case; nullopt for any other.
std::optional<ResultFormat> result_format_for(const std::string& path);

// Writes the MAT file to a temporary name in the same folder and renames it.
// Failures raise a HostError ("quorvant:fileError") that names the file.
void write_mat_results(const std::string& path, const ParameterRecord& params, const ResultArrays& results,
                       const PhysicalSummary& summary);

// One result array as read back: its extents and its column-major values.
struct LoadedArray {
  std::vector<std::int64_t> dims;
  std::vector<double> data;
};
using LoadedResults = std::map<std::string, LoadedArray>;

// The results present in a .json or .mat result file, by name. Failures
// raise a HostError (kBadInputIdentifier) that names the file.
LoadedResults read_result_file(const std::string& path);

}  // namespace quorvant::cli
