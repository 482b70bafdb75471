// Per-copy drift velocities after the burn-in and their mean with errors.

#include "analysis/drift_statistics.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/numerics.hpp"

namespace quorvant {

namespace {

// Reduces each copy's position history to one drift velocity after the burn-in, then averages the
// copies. The cut and the batch split are separate functions because the diffusion coefficient
// uses them too. Two independent errors come out: one from the scatter between copies, one from
// the scatter of batches within them. NaN marks a figure that cannot be formed, and the averaging
// skips copies whose value is not finite.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Divides by n - 1, so it needs at least two values.
double sample_variance(const std::vector<double>& values, double mean) {
  std::vector<double> squares(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double d = values[i] - mean;
    squares[i] = d * d;
  }
  return blocked_sum(squares.data(), static_cast<std::int64_t>(squares.size())) /
         static_cast<double>(values.size() - 1);
}

}  // namespace

BurnInCut burn_in_cut(const double* step_time, std::int64_t steps, const BurnIn& burn_in) {
  BurnInCut c;
  c.simulated_time = blocked_sum(step_time, steps);
  // A NaN time means that no fixed burn-in was given, and the fraction of the copy's own time
  // applies.
  const double cut = std::isnan(burn_in.time) ? burn_in.fraction * c.simulated_time : burn_in.time;
  // Whole steps are dropped until the cut is reached, including the one that crosses it. With
  // steps of 1 s and a cut of 1.5 s, first_step becomes 2 and the time actually cut is 2 s.
  double elapsed = 0;
  while (c.first_step < steps && elapsed < cut) elapsed += step_time[c.first_step++];
  c.time = elapsed;
  return c;
}

StepBatch step_batch(const BurnInCut& cut, std::int64_t steps, std::int64_t b) {
  // Multiplying before dividing spreads the remainder and makes each batch end where the next
  // begins. Ten steps in four batches, for instance, would split at 0, 2, 5, 7 and 10, with no
  // step lost or counted twice.
  const std::int64_t left = steps - cut.first_step;
  return {cut.first_step + (b * left) / kBatchesPerCopy, cut.first_step + ((b + 1) * left) / kBatchesPerCopy};
}

CopyDrift copy_drift(const double* x_along_field, const double* step_time, std::int64_t steps, const BurnIn& burn_in) {
  const BurnInCut cut = burn_in_cut(step_time, steps, burn_in);
  CopyDrift c;
  c.simulated_time = cut.simulated_time;
  c.burn_in_time = cut.time;
  const std::int64_t first = cut.first_step;
  // Positions are stored three to a step, beginning after step 1; without a cut the copy starts
  // from the origin.
  const double x_cut = first > 0 ? x_along_field[3 * (first - 1)] : 0.0;
  // The cut is summed step by step, the copy's time in blocks: when the cut
  // takes every step their difference is a rounding residue, not time left.
  const double time_left = c.simulated_time - cut.time;
  c.velocity = first < steps && time_left > 0 ? (x_along_field[3 * (steps - 1)] - x_cut) / time_left : kNaN;

  const std::int64_t left = steps - first;
  // The velocity stays valid when there are too few steps for batches; just its batch variance is
  // NaN.
  if (left < kBatchesPerCopy || !std::isfinite(c.velocity)) {
    c.batch_variance = kNaN;
    return c;
  }
  std::vector<double> batch_velocity(static_cast<std::size_t>(kBatchesPerCopy));
  for (std::int64_t b = 0; b < kBatchesPerCopy; ++b) {
    const StepBatch batch = step_batch(cut, steps, b);  // steps begin+1 .. end
    const double dt = blocked_sum(step_time + batch.begin, batch.end - batch.begin);
    const double x0 = batch.begin > 0 ? x_along_field[3 * (batch.begin - 1)] : 0.0;
    if (!(dt > 0)) {
      c.batch_variance = kNaN;
      return c;
    }
    batch_velocity[static_cast<std::size_t>(b)] = (x_along_field[3 * (batch.end - 1)] - x0) / dt;
  }
  const double mean = blocked_sum(batch_velocity.data(), kBatchesPerCopy) / static_cast<double>(kBatchesPerCopy);
  // The sample variance of the batch velocities over their number is the variance of their mean.
  c.batch_variance = sample_variance(batch_velocity, mean) / static_cast<double>(kBatchesPerCopy);
  return c;
}

MeanEstimate estimate_mean(const std::vector<CopyDrift>& copies) {
  std::vector<double> v;
  std::vector<double> batch;
  for (const CopyDrift& c : copies) {
    v.push_back(c.velocity);
    batch.push_back(c.batch_variance);
  }
  return estimate_mean(v, batch);
}

// Both vectors run in parallel, one entry per copy, so a value that is not finite is dropped
// together with its variance.
MeanEstimate estimate_mean(const std::vector<double>& values, const std::vector<double>& batch_variances) {
  std::vector<double> v;
  std::vector<double> batch;
  bool every_batch = true;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) continue;
    v.push_back(values[i]);
    batch.push_back(batch_variances[i]);
    // One kept copy without a batch variance makes the whole batch error NaN, as a sum over the
    // others would understate it.
    every_batch = every_batch && std::isfinite(batch_variances[i]);
  }
  MeanEstimate e;
  e.samples = static_cast<std::int64_t>(v.size());
  const double n = static_cast<double>(e.samples);
  e.mean = e.samples > 0 ? blocked_sum(v.data(), e.samples) / n : kNaN;
  // A single copy still has a mean, but no spread to take an error from.
  if (e.samples < 2) {
    e.standard_error = e.ci95 = e.batch_error = kNaN;
    return e;
  }
  e.standard_error = std::sqrt(sample_variance(v, e.mean) / n);
  e.ci95 = student_t_975(e.samples - 1) * e.standard_error;
  // The variances of independent copies add, and the mean divides their root by n: variances 9 and
  // 16 give 5 / 2 = 2.5.
  e.batch_error = every_batch ? std::sqrt(blocked_sum(batch.data(), e.samples)) / n : kNaN;
  return e;
}

double relative_error_of(const MeanEstimate& e) {
  // The larger error is the cautious choice; without a batch error the scatter between copies
  // stands alone.
  const double larger_error = std::isnan(e.batch_error) ? e.standard_error : std::max(e.standard_error, e.batch_error);
  // The absolute value keeps the ratio positive for a negative mean; a mean of zero with a nonzero
  // error gives infinity.
  return larger_error / std::fabs(e.mean);
}

double student_t_975(std::int64_t dof) {
  static constexpr double kTable[30] = {
      12.706204736174698, 4.302652729749464,  3.182446305284263,  2.7764451051977934, 2.5705818356363146,
      2.4469118511449692, 2.3646242515927844, 2.3060041352041662, 2.2621571628540993, 2.2281388519649385,
      2.200985160082949,  2.1788128296634177, 2.1603686564610127, 2.1447866879169273, 2.131449545559323,
      2.1199052992210112, 2.1098155778331806, 2.10092204024096,   2.093024054408263,  2.0859634472658364,
      2.0796138447276626, 2.0738730679040147, 2.0686576104190406, 2.0638985616280205, 2.059538552753294,
      2.055529438642871,  2.0518305164802833, 2.048407141795244,  2.045229642132703,  2.042272456301238};
  if (dof < 1) return kNaN;
  // The table starts at one degree of freedom, hence the shift by one.
  if (dof <= 30) return kTable[dof - 1];
  // Cornish-Fisher series of the t quantile about the normal one.
  const double z = 1.959963984540054;
  const double n = static_cast<double>(dof);
  const double z3 = z * z * z, z5 = z3 * z * z, z7 = z5 * z * z;
  // The series takes over where its terms fall off quickly: for 31 degrees of freedom it adds
  // about 0.0765, 0.0029 and 0.0001 to 1.9600, giving 2.0395, just below the table's last entry of
  // 2.0423.
  return z + (z3 + z) / (4 * n) + (5 * z5 + 16 * z3 + 3 * z) / (96 * n * n) +
         (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / (384 * n * n * n);
}

}  // namespace quorvant
