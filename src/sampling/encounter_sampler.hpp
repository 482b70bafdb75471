#pragma once
// The cross section of a study from encounters sampled on the interaction
// sphere, to a requested precision: stratified sampling of impact parameter
// and relative speed (encounter_draws.hpp), each trajectory flown through
// the force field of the rigid, rotating ion (encounter_flight.hpp), the
// strata filled in rounds by Neyman's allocation until the standard error
// reaches the target. docs/sampled_encounters.md says what it computes and
// how it relates to the encounters of the box.
//
// Results do not depend on the number of threads: trajectory i of stratum s
// comes from the random stream seeded for (seed, s, i / kChunk), and the
// sums are formed in stratum and trajectory order.

#include <cstdint>
#include <functional>
#include <vector>

#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"
#include "sampling/encounter_draws.hpp"
#include "sampling/sampled_ion.hpp"

namespace quorvant {

inline constexpr std::int64_t kChunk = 16;                    // trajectories per random stream
inline constexpr std::int64_t kPilotPerStratum = 2 * kChunk;  // the first round
inline constexpr std::int64_t kDefaultMaxTrajectories = 20'000'000;

struct SamplingOptions {
  double precision = 0.01;  // target relative standard error of the cross section
  std::int64_t max_trajectories = kDefaultMaxTrajectories;
  double seed = 1;
  int threads = 0;  // 0: OpenMP's default
  RotationScheme rotation = RotationScheme::conserving;
  bool ion_rotates = true;  // false: every encounter keeps the drawn orientation (a fixed ion)
  EncounterSteps steps = EncounterSteps::adaptive;
  // The force field's cut-off radius R, m (collision/force_cutoff.hpp); 0:
  // the exact field.
  double force_cutoff = 0;
  GasModel gas_model = GasModel::one_site;
  bool quadrupole = true;  // two-site models: false leaves the molecule's charges out
  // Called after every round with the estimate so far (optional).
  std::function<void(const struct SampledCrossSection&)> on_round;
};

struct StratumTally {
  Stratum stratum;
  std::int64_t trajectories = 0;  // flown
  std::int64_t budget_spent = 0;  // of those, still inside when the budget ran out (left out of the mean)
  double mean = 0;                // of 1 - cos chi over those that left; NaN without any
  double variance = 0;            // sample variance of 1 - cos chi; NaN below two
  std::int64_t steps = 0;         // integration steps, all trajectories
};

enum class SamplingEnd { reached_precision, reached_limit, interrupted };

struct SampledCrossSection {
  double cross_section = 0;   // Omega(1,1), m^2
  double standard_error = 0;  // m^2
  double relative_error = 0;
  double radius = 0;       // R, m
  double temperature = 0;  // T, K
  std::int64_t trajectories = 0;
  std::int64_t budget_spent = 0;
  std::int64_t steps = 0;
  int rounds = 0;
  SamplingEnd end = SamplingEnd::reached_precision;
  double precision = 0;  // the target
  bool ion_rotates = true;
  EncounterSteps stepping = EncounterSteps::adaptive;
  double force_cutoff = 0;  // R, m; 0: the exact field
  GasModel gas_model = GasModel::one_site;
  bool quadrupole = true;
  std::vector<StratumTally> strata;
};

// Samples until the relative standard error is at most options.precision
// (every stratum with at least kPilotPerStratum trajectories), the
// trajectories reach options.max_trajectories, or the host reports an
// interrupt (the rounds completed by then are kept). Bad inputs throw
// std::invalid_argument naming them.
SampledCrossSection sample_cross_section(const ParameterRecord& params, const SamplingOptions& options,
                                         HostServices& host);

// The estimate from per-stratum values (exposed for the tests): values[s]
// are the 1 - cos chi of stratum s's trajectories that left the sphere.
void combine_strata(SampledCrossSection& result, const std::vector<std::vector<double>>& values);

}  // namespace quorvant
