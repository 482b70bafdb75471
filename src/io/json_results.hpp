#pragma once
// JSON result files as parsed documents, for the readers of whole files and
// of parts.

#include <string>

#include <nlohmann/json.hpp>

#include "io/result_reader.hpp"

namespace quorvant {

// The file parsed; text that is not JSON is rejected naming the file.
nlohmann::json parse_json_file(const std::string& path);
// The "results" object of a parsed result file, with the encounter record
// ("encounter_track" beside it) when the file has it.
LoadedResults json_results_of(const nlohmann::json& file, const std::string& path);
// Arrays by name, each {"size": [...], "data": [...]}, as "results" holds them.
LoadedResults json_arrays_of(const nlohmann::json& arrays, const std::string& path);

}  // namespace quorvant
