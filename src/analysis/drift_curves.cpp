// The drift curves of a result file: running drift velocity per copy, its
// mean over the copies with the standard error, and the convergence of the
// copies' mean drift velocity.

#include "analysis/drift_curves.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/drift_statistics.hpp"
#include "analysis/summary.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {

namespace {

// Turns the stored arrays of a run into curves to draw, after checking that their sizes agree,
// since the loops index the flat data directly. One pass over the copies collects running drifts
// at the plotted steps and adds them to per-step sums, from which the mean curve and its errors
// follow. A second pass takes each copy's drift velocity after the burn-in and re-estimates the
// mean as copies are added. The summary supplies the burn-in and the labels, and its missing
// figures are handled as NaN.
[[noreturn]] void bad_results(const std::string& source, const std::string& what) {
  host_raise_error(kBadInputIdentifier, source + ": " + what);
}

// The reference points into results, which must outlive its use.
const LoadedArray& result(const LoadedResults& results, const std::string& source, const char* name) {
  const auto found = results.find(name);
  if (found == results.end()) bad_results(source, std::string("the result ") + name + " is missing");
  return found->second;
}

// A dimension beyond the stored ones counts as 1, so the arrays of a single copy may come without
// their last dimension.
std::int64_t extent(const LoadedArray& array, std::size_t i) { return i < array.dims.size() ? array.dims[i] : 1; }

}  // namespace

namespace {

// NaN stands for a missing figure: the labels then print n/a, and a missing burn_in leaves the
// default share in force.
double summary_value(const SummaryValues& summary, const char* name) {
  const auto found = summary.find(name);
  return found == summary.end() ? std::nan("") : found->second;
}

// "what = value +/- error unit", the unit from the summary's table.
std::string figure_label(const SummaryValues& summary, const char* name, const char* what) {
  // The name must be one that summary_figure_spec knows, as its result is used without a check.
  const char* unit = summary_figure_spec(name)->unit;
  const double value = summary_value(summary, name);
  const double error = summary_value(summary, (std::string(name) + "_error").c_str());
  char text[160];
  if (std::isnan(value)) {
    std::snprintf(text, sizeof text, "%s: n/a", what);
  } else if (std::isnan(error)) {
    std::snprintf(text, sizeof text, "%s = %.4g +/- n/a %s", what, value, unit);
  } else {
    std::snprintf(text, sizeof text, "%s = %.4g +/- %.2g %s", what, value, error, unit);
  }
  return text;
}

}  // namespace

DriftCurves drift_curves(const LoadedResults& results, const SummaryValues& summary, const std::string& source,
                         std::size_t max_points) {
  const LoadedArray& pos_track = result(results, source, "pos_track");
  const LoadedArray& step_time = result(results, source, "step_time");
  const LoadedArray& particlevpar = result(results, source, "Particlevpar");
  const LoadedArray& carry_time = result(results, source, "carry_time");

  DriftCurves curves;
  curves.copies = static_cast<std::int64_t>(carry_time.data.size());
  curves.steps = extent(step_time, 0);
  const std::int64_t K = curves.copies;
  const std::int64_t S = curves.steps;
  // These sizes bound the indexing below: entry (j - 1) + S * k of step_time, and three times that
  // for pos_track.
  if (static_cast<std::int64_t>(step_time.data.size()) != S * K ||
      static_cast<std::int64_t>(pos_track.data.size()) != 3 * S * K) {
    bad_results(source, "pos_track, step_time and carry_time do not agree in steps and copies");
  }
  if (extent(particlevpar, 0) < K || extent(particlevpar, 1) < 1) {
    bad_results(source, "Particlevpar has fewer rows than there are copies");
  }
  if (static_cast<std::int64_t>(carry_time.data.size()) != K) {
    bad_results(source, "carry_time does not have one value per copy");
  }

  // The plotted steps: evenly spaced, always ending at the last one.
  std::vector<std::int64_t> plotted;
  // The stride is S / max_points rounded up, so the count stays within max_points even with the
  // last step added. For S = 10 and max_points = 4 it is 3, which plots steps 3, 6, 9 and 10. A
  // max_points of 0 keeps every step.
  const std::int64_t stride =
      max_points > 0 && static_cast<std::int64_t>(max_points) < S ? (S + max_points - 1) / max_points : 1;
  for (std::int64_t j = stride; j <= S; j += stride) plotted.push_back(j);
  if (S > 0 && (plotted.empty() || plotted.back() != S)) plotted.push_back(S);

  curves.per_copy.resize(static_cast<std::size_t>(K));
  std::vector<double> time_sum(plotted.size(), 0.0);
  std::vector<double> drift_sum(plotted.size(), 0.0);
  std::vector<double> square_sum(plotted.size(), 0.0);
  std::vector<std::int64_t> counted(plotted.size(), 0);
  for (std::int64_t k = 0; k < K; ++k) {
    double elapsed = 0;
    std::size_t next = 0;
    for (std::int64_t j = 1; j <= S && next < plotted.size(); ++j) {
      // Time is summed over all steps, including those not plotted, because the drift divides by
      // the whole time so far.
      elapsed += step_time.data[(j - 1) + S * k];
      if (j != plotted[next]) continue;
      const double x = pos_track.data[3 * ((j - 1) + S * k)];
      // Copies blanked with NaN give no point here, which keeps them out of the sums too.
      if (elapsed > 0 && std::isfinite(x)) {
        const double ns = elapsed * 1e9;
        const double drift = x / elapsed;
        curves.per_copy[k].emplace_back(ns, drift);
        time_sum[next] += ns;
        drift_sum[next] += drift;
        square_sum[next] += drift * drift;
        ++counted[next];
      }
      // Moves on even when no point was stored, so that next stays matched to the plotted step for
      // every copy.
      ++next;
    }
  }
  for (std::size_t i = 0; i < plotted.size(); ++i) {
    // A step without any copy's point is left out of both mean and mean_error, which therefore
    // keep equal lengths.
    if (counted[i] > 0) {
      const double n = static_cast<double>(counted[i]);
      const double mean = drift_sum[i] / n;
      curves.mean.emplace_back(time_sum[i] / n, mean);
      // Rounding can push the difference of sums slightly below zero, hence the clamp before the
      // root. Drifts of 10 and 14 give a square sum of 296 and a mean of 12, so the variance is
      // 296 - 288 = 8 and the error sqrt(8 / 2) = 2.
      const double variance = n > 1 ? std::max(0.0, (square_sum[i] - n * mean * mean) / (n - 1)) : std::nan("");
      curves.mean_error.push_back(std::sqrt(variance / n));
    }
  }
  for (const auto& copy : curves.per_copy) curves.drawn += copy.empty() ? 0 : 1;

  // The copies' drift velocities after the burn-in, as the summary forms them.
  BurnIn burn_in;
  // Given in seconds like step_time, since burn_in_cut compares the two directly.
  const double fixed = summary_value(summary, "burn_in");
  if (!std::isnan(fixed)) burn_in.time = fixed;
  std::vector<CopyDrift> taken;
  for (std::int64_t k = 0; k < K; ++k) {
    if (S == 0) break;
    const CopyDrift c = copy_drift(pos_track.data.data() + 3 * S * k, step_time.data.data() + S * k, S, burn_in);
    if (!std::isfinite(c.velocity)) continue;
    taken.push_back(c);
    // Estimated afresh from all copies taken so far; the first entry has a NaN error because one
    // copy shows no spread.
    const MeanEstimate e = estimate_mean(taken);
    curves.convergence.push_back({static_cast<std::int64_t>(taken.size()), e.mean, e.standard_error});
  }
  if (!summary.empty()) {
    curves.labels.push_back(figure_label(summary, "reduced_mobility", "K0"));
    curves.labels.push_back(figure_label(summary, "cross_section", "cross section"));
  } else {
    curves.labels.push_back("no summary in the result file");
  }
  return curves;
}

}  // namespace quorvant
