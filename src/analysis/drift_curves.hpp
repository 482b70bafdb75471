#pragma once
// What the plot command draws, computed from the results of a result file
// and its summary.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis/summary_reader.hpp"
#include "io/result_reader.hpp"

namespace quorvant {

struct DriftCurves {
  std::int64_t copies = 0;
  std::int64_t steps = 0;
  std::int64_t drawn = 0;  // copies with at least one point
  // Per copy, the points (time in ns, running drift velocity in m/s) at the
  // plotted steps; a step whose cumulative time is still 0 has no point.
  std::vector<std::vector<std::pair<double, double>>> per_copy;
  std::vector<std::pair<double, double>> mean;  // mean time and mean running drift over the copies
  std::vector<double> mean_error;               // standard error of each mean (NaN below 2 copies)
  // Convergence: after n = 1, 2, ... copies (with a drift velocity), the
  // mean of their drift velocities after the burn-in and its standard error.
  struct Cumulative {
    std::int64_t copies;
    double mean;
    double error;
  };
  std::vector<Cumulative> convergence;
  std::vector<std::string> labels;  // the summary's K0 and cross section with their errors
};

// Running drift of copy k after step j: pos_track(1, j, k) (the accumulated
// displacement) divided by the sum of step_time(1..j, k). At most max_points
// steps per copy are kept (evenly spaced, the last step always). The
// copies' drift velocities follow the summary's burn-in (its burn_in, else
// the default share of each copy's time). A missing or inconsistent result
// raises a HostError (kBadInputIdentifier) naming source.
DriftCurves drift_curves(const LoadedResults& results, const SummaryValues& summary, const std::string& source,
                         std::size_t max_points);

}  // namespace quorvant
