#pragma once
// The two atom-level collision models of molecular mode.

#include <cstdint>
#include <vector>

#include "motion/copy_state.hpp"
#include "motion/field.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

// Hard spheres on every atom, fixed steps of 1e-14 s. Updates ion_pos,
// ion_vel, ang_vel, ang_mom, quat, charge_arm, atoms_space; leaves gas_pos and
// gas_vel unchanged. Returns the encounter duration.
double hard_sphere_encounter(CopyState& state, const ParameterRecord& params, std::int64_t partner,
                             const FieldStep& field, HostServices& host);

// Trajectory method (Beeman integration through the force field, joining
// molecules). Works on private copies of the gas arrays and the event list;
// updates ion_pos, ion_vel, ang_vel, ang_mom, quat, charge_arm, atoms_space,
// unwrapped_pos and ref_pos. Returns the encounter duration; count receives
// the number of molecules that took part.
double trajectory_encounter(CopyState& state, const ParameterRecord& params, const std::vector<double>& atom_ones,
                            std::int64_t partner, const FieldStep& field, HostServices& host, double& count);

}  // namespace quorvant
