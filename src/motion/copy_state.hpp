#pragma once
// The private world of one ion copy: its gas box with the wall-event list,
// the ion's position, motion and orientation, and the step accumulators.

#include <cstdint>
#include <vector>

#include "motion/ion_cells.hpp"
#include "motion/rigid_ion.hpp"
#include "quorvant/simulation_options.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

// Next wall hit of every gas particle moving toward some wall. Entry 0 (the
// first entry, "entry 1") is always the earliest; the rest are in no order.
// Times are relative to now. Particle numbers are 1-based, stored as doubles;
// codes are N^2 + wall number.
struct EventList {
  std::vector<double> event_time;
  std::vector<double> event_particle;
  std::vector<double> event_code;

  std::size_t size() const { return event_time.size(); }
};

// Gas positions and velocities are held by component: the x of every
// particle, then every y, then every z (N x 3, column-major), so that the
// passes over the whole gas stream three rows without shuffling. Component
// k (0..2) of particle j (0-based) of an array of n particles is at
// [j + k * n]. These read and write one particle of such an array.
inline std::size_t gas_particles(const std::vector<double>& a) { return a.size() / 3; }
inline double gas_component(const std::vector<double>& a, std::size_t k, std::size_t j) {
  return a[j + k * gas_particles(a)];
}
inline double& gas_component(std::vector<double>& a, std::size_t k, std::size_t j) {
  return a[j + k * gas_particles(a)];
}
inline Vec3 gas_vector(const std::vector<double>& a, std::size_t j) {
  const std::size_t n = gas_particles(a);
  return Vec3{a[j], a[j + n], a[j + 2 * n]};
}
inline void set_gas_vector(std::vector<double>& a, std::size_t j, const Vec3& v) {
  const std::size_t n = gas_particles(a);
  a[j] = v[0];
  a[j + n] = v[1];
  a[j + 2 * n] = v[2];
}

// Sums over ion-gas encounters: their number, the sum of g^2 and the sum of
// g^2 (1 - cos chi), g the relative speed at entry into the interaction
// sphere (m/s), chi the angle between the relative velocities at entry and exit.
struct EncounterSums {
  double count = 0;
  double g2 = 0;
  double g2_transfer = 0;
};

struct CopyState {
  // Gas part. gas_pos and gas_vel are N x 3 (by component, see above); the
  // wall limits are 3 x N column-major: component k (0..2) of particle j
  // (1-based) at [k + 3 * (j - 1)].
  std::vector<double> gas_pos;
  std::vector<double> gas_vel;
  std::vector<double> gas_radius;  // 1 x N
  std::vector<double> wall_lo;     // 3 x N
  std::vector<double> wall_hi;     // 3 x N; column 1 is the box's upper corner U
  EventList events;
  double gas_count = 0;   // N
  double contact = 0;     // D, m
  double contact_sq = 0;  // D^2

  // Ion part (space frame = box axes).
  Vec3 ion_pos{};
  Vec3 ion_vel{};
  Vec3 ref_pos{};
  Vec3 unwrapped_pos{};
  Vec3 mean_vel{};
  Quat quat{1, 0, 0, 0};
  Vec3 ang_mom{};
  Vec3 ang_vel{};
  Vec3 charge_arm{};
  Vec3 charge_arm_body{};
  Mat3 inv_inertia_body{};
  std::vector<double> atoms_space;  // 3 x nat, m; stale while atom_turn is pending
  AtomTurn atom_turn;
  std::vector<double> atoms_body;  // 3 x nat, m
  std::vector<double> atom_table;  // nat x atom_cols copy of DATA_atomsr (column-major)
  std::int64_t atom_rows = 0;
  std::int64_t atom_cols = 0;
  Mat3 impulse_tensor{};                              // copy of I_minvc, never rotated
  RotationScheme rotation = RotationScheme::written;  // how the ion is turned
  CutoffGrid cutoff;  // the trajectory method's force cut-off; inactive: the exact field

  // Accumulators.
  double collision_count = 0;
  double carry = 0;
  double model_time = 0;
  // The encounters that ended since the parallel loop last took them (once
  // per step), when the run keeps them: see motion/encounters.hpp.
  bool record_encounters = false;
  EncounterSums encounters;

  std::int64_t gas_n() const { return static_cast<std::int64_t>(gas_radius.size()); }
  std::int64_t nat() const { return static_cast<std::int64_t>(atoms_body.size() / 3); }
  // Hard-sphere radius of atom i (1-based), angstrom.
  double atom_radius(std::int64_t i) const { return atom_table[(i - 1) + 3 * atom_rows]; }
};

// The copy's ion as the rotation steps take it (motion/rotation.hpp,
// motion/conserving_rotation.hpp).
inline RigidIon rigid_ion_of(CopyState& s) {
  return {.quat = s.quat,
          .ang_mom = s.ang_mom,
          .ang_vel = s.ang_vel,
          .charge_arm = s.charge_arm,
          .charge_arm_body = s.charge_arm_body,
          .inv_inertia_body = s.inv_inertia_body,
          .atoms_space = s.atoms_space,
          .atoms_body = s.atoms_body,
          .turn = &s.atom_turn};
}

// The same record for the flight between contacts: its steps leave the atoms
// to be turned when they are read (form_turned_atoms).
inline RigidIon deferring_rigid_ion_of(CopyState& s) {
  RigidIon ion = rigid_ion_of(s);
  ion.defer_atoms = true;
  return ion;
}

}  // namespace quorvant
