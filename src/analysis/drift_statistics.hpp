#pragma once
// The drift velocity of each copy from its step history, after a burn-in,
// and the mean over the copies with its uncertainties: the standard error
// from the spread between the copies, the Student-t 95% interval and a
// batch-means estimate from the time series within the copies.
// docs/summary.md states the methods.

#include <cstdint>
#include <limits>
#include <vector>

namespace quorvant {

// Every copy's history after its burn-in is cut into this many batches of
// (nearly) equal step counts for the batch-means estimate.
inline constexpr std::int64_t kBatchesPerCopy = 10;
// Burn-in when none is given: this share of each copy's simulated time.
inline constexpr double kDefaultBurnInFraction = 0.05;

// The start of a copy's history that the drift velocity leaves out: a fixed
// time when `time` is a number (s), otherwise `fraction` of the copy's
// simulated time.
struct BurnIn {
  double fraction = kDefaultBurnInFraction;
  double time = std::numeric_limits<double>::quiet_NaN();
};

// Where the burn-in cuts a copy of S steps: steps first_step + 1 .. S are
// kept (first_step = 0: nothing is cut). Every estimate from a copy's steps
// (the drift velocity, the encounters) takes this one cut.
struct BurnInCut {
  double simulated_time = 0;    // sum of the step times (blocked_sum), s
  std::int64_t first_step = 0;  // the first step whose end reaches the burn-in (0: none)
  double time = 0;              // the end of that step, the step times summed one by one, s
};
// step_time[j - 1] is the time of step j.
BurnInCut burn_in_cut(const double* step_time, std::int64_t steps, const BurnIn& burn_in);

// Batch b (0 .. kBatchesPerCopy - 1) of the steps a cut keeps: steps
// begin + 1 .. end, of (nearly) equal counts.
struct StepBatch {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};
StepBatch step_batch(const BurnInCut& cut, std::int64_t steps, std::int64_t b);

struct CopyDrift {
  double simulated_time = 0;  // sum of the step times, s
  double burn_in_time = 0;    // the time cut: the end of the first step that reaches the burn-in, s
  double velocity = 0;  // (x after the last step - x at the cut) / (time after the cut), m/s; NaN without a step left
  // The variance of `velocity` estimated from its batch means: the sample
  // variance of the kBatchesPerCopy batch velocities over their number; NaN
  // when fewer steps than batches are left or a batch holds no time.
  double batch_variance = 0;
};

// One copy of S steps: x_along_field[3 * (j - 1)] is the unwrapped position
// along the field after step j (the layout of pos_track), step_time[j - 1]
// the time of step j.
CopyDrift copy_drift(const double* x_along_field, const double* step_time, std::int64_t steps, const BurnIn& burn_in);

struct MeanEstimate {
  std::int64_t samples = 0;   // the copies with a finite velocity
  double mean = 0;            // their mean, NaN without samples
  double standard_error = 0;  // s / sqrt(n), s the sample standard deviation; NaN for n < 2
  double ci95 = 0;            // half-width of the Student-t 95% interval: t(0.975, n - 1) * standard_error
  double batch_error = 0;     // sqrt(sum of the copies' batch variances) / n; NaN for n < 2 or a copy without one
};
MeanEstimate estimate_mean(const std::vector<CopyDrift>& copies);
// The same for any per-copy figure: values[i] with the batch-means variance
// batch_variances[i] (the same length); non-finite values are left out.
MeanEstimate estimate_mean(const std::vector<double>& values, const std::vector<double>& batch_variances);

// The relative error of a mean: the larger of its standard error between the
// copies and its batch-means error (that one when it is defined), over |mean|.
double relative_error_of(const MeanEstimate& e);

// The 97.5% quantile of Student's t distribution with `dof` degrees of
// freedom (exact table to 30, a series in 1/dof beyond); NaN for dof < 1.
double student_t_975(std::int64_t dof);

}  // namespace quorvant
