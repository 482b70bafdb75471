#pragma once
// What the plot command draws, computed from the results of a result file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "io/result_reader.hpp"

namespace quorvant::cli {

struct DriftCurves {
  std::int64_t copies = 0;
  std::int64_t steps = 0;
  // Per copy, the points (time in ns, running drift velocity in m/s) at the
  // plotted steps; a step whose cumulative time is still 0 has no point.
  std::vector<std::vector<std::pair<double, double>>> per_copy;
  std::vector<std::pair<double, double>> mean;  // mean time and mean running drift over the copies
  std::vector<double> copy_drift;               // Particlevpar(k, 1), finite values only
};

// Running drift of copy k after step j: pos_track(1, j, k) (the accumulated
// displacement) divided by the sum of step_time(1..j, k). At most max_points
// steps per copy are kept (evenly spaced, the last step always). A missing
// or inconsistent result raises a HostError (kBadInputIdentifier) naming
// source.
DriftCurves drift_curves(const LoadedResults& results, const std::string& source, std::size_t max_points);

}  // namespace quorvant::cli
