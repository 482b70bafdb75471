#pragma once
// The ion and the gas of a study as the sampled encounters take them: the
// rigid ion's atoms, inertia and force field, one gas species at the study's
// temperature, the interaction sphere and the integration step of the
// trajectory method.

#include <cstdint>
#include <vector>

#include "collision/force_cutoff.hpp"
#include "collision/force_field.hpp"
#include "collision/two_site_nitrogen.hpp"
#include "motion/conserving_rotation.hpp"
#include "quorvant/parameters.hpp"
#include "quorvant/simulation_options.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

// How an encounter is integrated. fixed: the trajectory method's own steps
// of the study's length (a velocity-Verlet start step, then Beeman's
// method), as the box's encounters are. adaptive: velocity-Verlet steps
// that are the study's where the forces are stiff (near the atoms) and grow
// where they are weak, up to kLongestStep times it (encounter_flight.cpp
// gives the rule).
enum class EncounterSteps { fixed, adaptive };

// The gas molecule: the study's own (one centre, its force field), or
// nitrogen as two N sites with its quadrupole (collision/two_site_nitrogen.hpp),
// which turns through the encounter as a rigid linear rotor.
// two_site_nitrogen_mean: the same molecule held in three perpendicular
// orientations and their forces averaged (evaluate_two_site_mean), the
// convention of fixed-ion trajectory calculations of the field, for
// comparison with them.
enum class GasModel { one_site, two_site_nitrogen, two_site_nitrogen_mean };
inline constexpr double kStepShare = 0.02;
inline constexpr double kStiffnessShare = 1e-3;
inline constexpr double kLongestStep = 50;

struct SampledIon {
  std::vector<double> atoms_body;  // 3 x nat, m, about the centre of mass
  Mat3 inv_inertia_body{};         // 1/(kg m^2)
  PrincipalAxes axes{};            // of inv_inertia_body
  Vec3 charge_arm_body{};          // unused without a field, but part of the ion's record
  double ion_mass = 0;             // M, kg
  std::vector<double> atom_ones;   // the force field's weight row
  ArrayView charge_value{};        // per-atom charges of the force field
  GasSpecies gas{};                // the gas molecule's force constants and mass
  double reduced_mass = 0;         // mu = m M / (m + M), kg
  double temperature = 0;          // T, K
  double radius = 0;               // R, m: the interaction sphere
  double step = 0;                 // the trajectory method's step, s
  double time_budget = 0;          // t_finalb, s: the longest encounter
  double enhance = 1;              // the model's factor on the charge arm (no field here)
  RotationScheme rotation = RotationScheme::conserving;
  bool rotates = true;  // false: the orientation stays as drawn (a fixed ion)
  EncounterSteps steps = EncounterSteps::adaptive;
  // The force field: exact (an inactive grid) or cut off at the grid's
  // radius (collision/force_cutoff.hpp), chosen by the user.
  CutoffGrid cutoff{};
  GasModel gas_model = GasModel::one_site;
  TwoSiteCoefficients nitrogen{};      // with the two-site model: the N-site values behind the study's
  std::vector<double> site_A, site_B;  // their storage, one per atom
  double gas_moment = 0;               // its moment of inertia, kg m^2

  std::int64_t nat() const { return static_cast<std::int64_t>(atoms_body.size() / 3); }

  // nitrogen views site_A and site_B: moved, never copied.
  SampledIon() = default;
  SampledIon(SampledIon&&) = default;
  SampledIon& operator=(SampledIon&&) = default;
  SampledIon(const SampledIon&) = delete;
  SampledIon& operator=(const SampledIon&) = delete;
};

// The sampled encounters' view of a study. Throws std::invalid_argument,
// naming the input, for a study that the sampling cannot take: not a
// molecular ion of the trajectory method, a gas mixture, or a temperature,
// masses, sphere or step that are not positive finite numbers, or a force
// cut-off that is neither 0 (the exact field) nor a positive finite radius
// (m), which takes the one-site gas model. params must outlive the record
// (the charges are a view of its arrays).
// With the two-site model the study's gas must be nitrogen (its mass); the
// study's Lennard-Jones coefficients are the effective single-centre pairs
// `prepare` makes of the N-site values (collision/two_site_nitrogen.hpp),
// and the site values are recovered from them.
SampledIon sampled_ion_from(const ParameterRecord& params, RotationScheme rotation, bool rotates = true,
                            EncounterSteps steps = EncounterSteps::adaptive, GasModel gas = GasModel::one_site,
                            double force_cutoff = 0);

}  // namespace quorvant
