// The collision integral from the encounters of each copy after its burn-in.

#include "analysis/encounter_estimator.hpp"

#include <cmath>
#include <limits>

#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {

namespace {

// Marks a figure as undefined. estimate_mean leaves non-finite values out, so a copy without
// encounters drops out of the mean instead of pulling it towards zero.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The sample variance of the kBatchesPerCopy values over their number.
double batch_mean_variance(const std::vector<double>& ratios) {
  // Dividing by n - 1 gives the sample variance, and dividing by n again the variance of the mean:
  // the values 1 and 3 give 2 / 1 / 2 = 1. Needs at least two values.
  const double n = static_cast<double>(ratios.size());
  const double mean = blocked_sum(ratios.data(), static_cast<std::int64_t>(ratios.size())) / n;
  std::vector<double> squares(ratios.size());
  for (std::size_t i = 0; i < ratios.size(); ++i) squares[i] = (ratios[i] - mean) * (ratios[i] - mean);
  return blocked_sum(squares.data(), static_cast<std::int64_t>(squares.size())) / (n - 1) / n;
}

}  // namespace

CopyEncounters copy_encounters(const double* track, const double* step_time, std::int64_t steps,
                               const BurnIn& burn_in) {
  const BurnInCut cut = burn_in_cut(step_time, steps, burn_in);
  // The three sums step by step, each contiguous for the blocked sums.
  std::vector<double> count(static_cast<std::size_t>(steps)), g2(count.size()), transfer(count.size());
  for (std::int64_t j = 0; j < steps; ++j) {
    count[j] = track[3 * j];
    g2[j] = track[1 + 3 * j];
    transfer[j] = track[2 + 3 * j];
  }
  // Indices begin .. end - 1 are steps begin + 1 .. end, so the cut and the batches can be passed
  // as they stand.
  const auto sum = [](const std::vector<double>& v, std::int64_t begin, std::int64_t end) {
    return blocked_sum(v.data() + begin, end - begin);
  };
  CopyEncounters c;
  c.encounters = sum(count, cut.first_step, steps);
  // A ratio of sums, so every encounter weighs the same whichever step it ended in: one encounter
  // with g^2 = 4 and three summing to 24 give 28 / 4 = 7, not the 6 of averaging the two steps'
  // means.
  c.mean_g2 = c.encounters > 0 ? sum(g2, cut.first_step, steps) / c.encounters : kNaN;
  c.mean_transfer = c.encounters > 0 ? sum(transfer, cut.first_step, steps) / c.encounters : kNaN;
  // Set before the early returns below, which keep the means but leave both variances undefined.
  c.g2_batch_variance = c.transfer_batch_variance = kNaN;
  if (steps - cut.first_step < kBatchesPerCopy || !(c.encounters > 0)) return c;

  std::vector<double> batch_g2(static_cast<std::size_t>(kBatchesPerCopy)), batch_transfer(batch_g2.size());
  for (std::int64_t b = 0; b < kBatchesPerCopy; ++b) {
    const StepBatch batch = step_batch(cut, steps, b);
    const double n = sum(count, batch.begin, batch.end);
    // One empty batch leaves both variances NaN, since they are assigned only after the loop.
    if (!(n > 0)) return c;
    batch_g2[b] = sum(g2, batch.begin, batch.end) / n;
    batch_transfer[b] = sum(transfer, batch.begin, batch.end) / n;
  }
  c.g2_batch_variance = batch_mean_variance(batch_g2);
  c.transfer_batch_variance = batch_mean_variance(batch_transfer);
  return c;
}

EncounterEstimate estimate_encounters(const std::vector<CopyEncounters>& copies, double reduced_mass,
                                      double temperature, double radius) {
  EncounterEstimate e;
  e.radius = radius;
  e.temperature = temperature;
  const double omega_factor = (reduced_mass / (4 * kBoltzmann * temperature)) * (kPi * radius * radius);
  // Holds no temperature, so the encounter temperature is independent of the one passed in.
  const double temperature_factor = reduced_mass / (4 * kBoltzmann);
  std::vector<double> omega, omega_batch, t_enc, t_enc_batch, counts;
  for (const CopyEncounters& c : copies) {
    omega.push_back(omega_factor * c.mean_transfer);
    // A variance scales with the square of the factor applied to its value.
    omega_batch.push_back(omega_factor * omega_factor * c.transfer_batch_variance);
    t_enc.push_back(temperature_factor * c.mean_g2);
    t_enc_batch.push_back(temperature_factor * temperature_factor * c.g2_batch_variance);
    counts.push_back(c.encounters);
  }
  e.cross_section = estimate_mean(omega, omega_batch);
  e.encounter_temperature = estimate_mean(t_enc, t_enc_batch);
  const std::int64_t K = static_cast<std::int64_t>(copies.size());
  // Copies without encounters count here, though not in the two means above: 10, 0 and 20
  // encounters give 10 per copy.
  e.encounters_per_copy = K > 0 ? blocked_sum(counts.data(), K) / static_cast<double>(K) : kNaN;
  return e;
}

MeanEstimate mean_momentum_transfer(const std::vector<CopyEncounters>& copies) {
  std::vector<double> transfer, batch;
  for (const CopyEncounters& c : copies) {
    // The factors of estimate_encounters are left out because they scale the mean and its errors
    // alike and cancel in the relative error.
    transfer.push_back(c.mean_transfer);
    batch.push_back(c.transfer_batch_variance);
  }
  return estimate_mean(transfer, batch);
}

}  // namespace quorvant
