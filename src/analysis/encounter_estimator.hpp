#pragma once
// The cross section from the ion-gas encounters themselves: every gas
// molecule that enters the interaction sphere (radius R) and leaves it again
// is one sample of the collision integral,
//   Omega(1,1)(T) = E[(mu g^2 / (4 kB T)) pi R^2 (1 - cos chi)],
// g the relative speed at entry and chi the deflection, the mean taken over
// the encounters (which come flux-weighted, as the collision integral
// weighs them). Each copy's encounters after the burn-in (the cut of the
// drift velocity) give its own estimate; the mean over the copies carries
// the same three uncertainties as the drift velocity. docs/summary.md
// derives it.

#include <cstdint>
#include <vector>

#include "analysis/drift_statistics.hpp"

namespace quorvant {

// One copy's encounters after the burn-in.
struct CopyEncounters {
  double encounters = 0;     // N, the encounters that ended after the cut
  double mean_g2 = 0;        // sum of g^2 / N, m^2/s^2; NaN without encounters
  double mean_transfer = 0;  // sum of g^2 (1 - cos chi) / N, m^2/s^2; NaN without encounters
  // The variances of mean_g2 and mean_transfer from their batch means: the
  // sample variance of the kBatchesPerCopy batch ratios over their number;
  // NaN when fewer steps than batches are left or a batch has no encounter.
  double g2_batch_variance = 0;
  double transfer_batch_variance = 0;
};

// One copy of S steps: track[3 * (j - 1)], [1 + 3 * (j - 1)] and
// [2 + 3 * (j - 1)] are the number of encounters that ended in step j, their
// sum of g^2 and their sum of g^2 (1 - cos chi) (the layout of
// encounter_track), step_time[j - 1] the time of step j. The steps kept are
// those the drift velocity keeps (burn_in_cut).
CopyEncounters copy_encounters(const double* track, const double* step_time, std::int64_t steps, const BurnIn& burn_in);

struct EncounterEstimate {
  double radius = 0;                   // R, m
  double temperature = 0;              // T of the relative motion that the estimate takes, K
  MeanEstimate cross_section;          // Omega(1,1) over the copies with encounters, m^2
  MeanEstimate encounter_temperature;  // T_enc = mu <g^2> / (4 kB), K (equals T for a flux-weighted Maxwellian)
  double encounters_per_copy = 0;      // N after the cut, mean over all the copies; NaN without copies
};

// Copy k's cross section is (mu / (4 kB T)) pi R^2 mean_transfer_k and its
// encounter temperature mu mean_g2_k / (4 kB), each with its batch variance
// scaled alike; the means over the copies with encounters and their errors
// as for the drift velocity (estimate_mean). mu the reduced mass (kg), T the
// temperature of the relative motion (K), R the interaction radius (m).
EncounterEstimate estimate_encounters(const std::vector<CopyEncounters>& copies, double reduced_mass,
                                      double temperature, double radius);

// The mean over the copies of mean_transfer with its errors: the relative
// error of the encounters' cross section, which does not depend on mu, T
// or R.
MeanEstimate mean_momentum_transfer(const std::vector<CopyEncounters>& copies);

}  // namespace quorvant
