// The drift curves of a result file: running drift velocity per copy and
// its mean over the copies.

#include "cli/drift_curves.hpp"

#include <cmath>

#include "quorvant/quorvant.hpp"

namespace quorvant::cli {

namespace {

// Marked noreturn because result() dereferences its iterator right after the check that calls
// this.
[[noreturn]] void bad_results(const std::string& source, const std::string& what) {
  host_raise_error(kBadInputIdentifier, source + ": " + what);
}

// The reference points into results, so it holds only as long as that map does.
const LoadedArray& result(const LoadedResults& results, const std::string& source, const char* name) {
  const auto found = results.find(name);
  if (found == results.end()) bad_results(source, std::string("the result ") + name + " is missing");
  return found->second;
}

// Dimensions past the end of dims count as 1, so an array with dims {5} has 5 rows and 1 column.
std::int64_t extent(const LoadedArray& array, std::size_t i) { return i < array.dims.size() ? array.dims[i] : 1; }

}  // namespace

DriftCurves drift_curves(const LoadedResults& results, const std::string& source, std::size_t max_points) {
  const LoadedArray& pos_track = result(results, source, "pos_track");
  const LoadedArray& step_time = result(results, source, "step_time");
  const LoadedArray& particlevpar = result(results, source, "Particlevpar");
  const LoadedArray& carry_time = result(results, source, "carry_time");

  DriftCurves curves;
  curves.copies = static_cast<std::int64_t>(carry_time.data.size());
  curves.steps = extent(step_time, 0);
  const std::int64_t K = curves.copies;
  const std::int64_t S = curves.steps;
  // These sizes keep the unchecked indexing below in range: step_time holds S values per copy,
  // pos_track three per step and copy.
  if (static_cast<std::int64_t>(step_time.data.size()) != S * K ||
      static_cast<std::int64_t>(pos_track.data.size()) != 3 * S * K) {
    bad_results(source, "pos_track, step_time and carry_time do not agree in steps and copies");
  }
  if (extent(particlevpar, 0) < K || extent(particlevpar, 1) < 1) {
    bad_results(source, "Particlevpar has fewer rows than there are copies");
  }

  // The plotted steps: evenly spaced, always ending at the last one.
  std::vector<std::int64_t> plotted;
  // The division rounds up, so the limit holds even with the last step added: S = 10 and
  // max_points = 4 give stride 3 and the steps 3, 6, 9 and 10. A max_points of 0 keeps every step.
  const std::int64_t stride =
      max_points > 0 && static_cast<std::int64_t>(max_points) < S ? (S + max_points - 1) / max_points : 1;
  for (std::int64_t j = stride; j <= S; j += stride) plotted.push_back(j);
  if (S > 0 && (plotted.empty() || plotted.back() != S)) plotted.push_back(S);

  curves.per_copy.resize(static_cast<std::size_t>(K));
  std::vector<double> time_sum(plotted.size(), 0.0);
  std::vector<double> drift_sum(plotted.size(), 0.0);
  std::vector<std::int64_t> counted(plotted.size(), 0);
  for (std::int64_t k = 0; k < K; ++k) {
    double elapsed = 0;
    std::size_t next = 0;
    for (std::int64_t j = 1; j <= S && next < plotted.size(); ++j) {
      // Time is summed over every step, plotted or not, so this must stay ahead of the continue.
      elapsed += step_time.data[(j - 1) + S * k];
      if (j != plotted[next]) continue;
      // The first of three components, stored column by column: step j of copy k starts at 3 * ((j
      // - 1) + S * k).
      const double x = pos_track.data[3 * ((j - 1) + S * k)];
      if (elapsed > 0 && std::isfinite(x)) {
        const double ns = elapsed * 1e9;
        const double drift = x / elapsed;
        curves.per_copy[k].emplace_back(ns, drift);
        time_sum[next] += ns;
        drift_sum[next] += drift;
        ++counted[next];
      }
      // Advances even when the point was left out, so that index i of the sums means the same step
      // in every copy.
      ++next;
    }
  }
  for (std::size_t i = 0; i < plotted.size(); ++i) {
    if (counted[i] > 0) {
      // Divides by the copies that gave a point at this step, not by K; a step where none did is
      // absent from the mean.
      const double n = static_cast<double>(counted[i]);
      curves.mean.emplace_back(time_sum[i] / n, drift_sum[i] / n);
    }
  }
  for (std::int64_t k = 0; k < K; ++k) {
    const double v = particlevpar.data[k];  // column 1, row k + 1
    // Skipped values leave no gap, so an index into copy_drift is not a copy number.
    if (std::isfinite(v)) curves.copy_drift.push_back(v);
  }
  return curves;
}

}  // namespace quorvant::cli
