#pragma once
// One ion-gas encounter started on the interaction sphere: the gas molecule
// enters with relative speed g at impact parameter b, the ion (free to
// recoil, rotating) starts at rest at the origin with a given orientation
// and angular momentum, and both are integrated through the force field
// with the trajectory method's steps (one velocity-Verlet start step, then
// Beeman's method; the ion turns under the torque of the same forces) until
// the molecule is outside the sphere again or the time budget is spent.
// There is no field and no other gas molecule: the encounter of an ideal
// gas at zero field.

#include <cstdint>
#include <vector>

#include "collision/force_field.hpp"
#include "motion/rigid_ion.hpp"
#include "sampling/sampled_ion.hpp"

namespace quorvant {

struct EncounterStart {
  double impact = 0;   // b, m (0 <= b < R)
  double azimuth = 0;  // of b about the direction of approach, rad
  double speed = 0;    // g, m/s, along +x
  Quat orientation{};  // body to space, normalised
  Vec3 ang_mom{};      // space frame, kg m^2/s
  // With the two-site gas: the molecule's bond axis (unit) and its angular
  // momentum (perpendicular to the axis).
  Vec3 gas_axis{1, 0, 0};
  Vec3 gas_ang_mom{};
};

enum class EncounterEnd { left_sphere, budget_spent };

struct EncounterOutcome {
  EncounterEnd end = EncounterEnd::left_sphere;
  double one_minus_cos = 0;  // 1 - cos chi of the two-body deflection, in [0, 2]
  double speed_ratio = 1;    // g_out / g_in: 1 unless the ion's rotation took or gave energy
  // The energy of the relative motion (mu g^2 / 2) and of the ion's
  // rotation, at entry and at exit (J): the check of the integration.
  double energy_in = 0, energy_out = 0;
  std::int64_t steps = 0;
};

// Scratch reused from one encounter to the next.
struct EncounterScratch {
  std::vector<double> atoms_space;
  std::vector<double> positions;  // 3 x nat absolute atom positions
  std::vector<double> no_join;    // nat x 3 zeros: no other molecule takes part
  std::vector<double> torque_terms;
  ForceTerms forces;
  ForceWork work;
  Vec3 torque{};       // the cut-off field's torque on the ion (space frame)
  double nearest = 0;  // the cut-off field's least distance from the molecule to an atom
  TwoSiteForces two_site;
  TwoSiteForces orientations[3];
};

// The ion's rotational state through one encounter, and the record of it
// that the rotation steps take (its atoms in the scratch's atoms_space).
struct TurningIon {
  Quat quat{};
  Vec3 ang_mom{}, ang_vel{}, charge_arm{};
  AtomTurn turn{};  // the turns the atoms leave pending with the cut-off field
};
TurningIon start_turning_ion(const SampledIon& ion, const EncounterStart& start, EncounterScratch& scratch);
RigidIon rigid_record(TurningIon& turning, const SampledIon& ion, EncounterScratch& scratch);

EncounterOutcome fly_encounter(const SampledIon& ion, const EncounterStart& start, EncounterScratch& scratch);

// The same with the two-site nitrogen molecule (velocity-Verlet steps,
// adaptive or of the study's length; the energies include the potential).
EncounterOutcome fly_two_site_encounter(const SampledIon& ion, const EncounterStart& start, EncounterScratch& scratch);

}  // namespace quorvant
