#pragma once
// The results of a run as the result files hold them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "quorvant/parameters.hpp"

namespace quorvant {

// One result: its name, extents and column-major values.
struct ResultValue {
  const char* name;
  std::vector<std::int64_t> dims;
  const double* data;
  std::size_t count;
};

// Every result in output order (kResultNames): results 1 and 2 from the
// in/out inputs of params, results 3 to 7 from results (3 to 6 only when the
// run kept step histories).
std::vector<ResultValue> result_values(const ParameterRecord& params, const ResultArrays& results);

// The name under which result files hold ResultArrays::encounter_track, which
// is no result: a JSON file as a member beside "results", a MAT-file as a
// variable beside the results.
inline constexpr const char* kEncounterTrackName = "encounter_track";

// The encounter record as a result file writes it; nullopt when the run did
// not keep it.
std::optional<ResultValue> encounter_track_value(const ResultArrays& results);

// The 1-based numbers of the copies that wrote their summary.
std::vector<std::int64_t> finished_copy_numbers(const ResultArrays& results);

}  // namespace quorvant
