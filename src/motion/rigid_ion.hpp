#pragma once
// The rotational state of the molecular ion as the rotation steps read and
// write it, in one record of named references instead of eight positional
// arguments of the same few types.

#include <vector>

#include "quorvant/types.hpp"

namespace quorvant {

// A rotation the atoms have still to take. A flight between contacts turns
// the ion many times and reads no atom position, so its steps keep only the
// last rotation matrix here; the atoms are turned once, by that matrix, when
// they are next read (form_turned_atoms, motion/rotation.hpp). The result is
// the same bits as turning them at every step: each turn starts from the
// body frame.
struct AtomTurn {
  Mat3 r{};              // body to space, as the last step formed it
  bool pending = false;  // atoms_space is stale: r has still to be applied
  bool direct = false;   // apply r as R * atoms_body (the conserving scheme's form)
};

// References to one ion's fields; the record owns nothing and must not
// outlive them. A copy's record comes from rigid_ion_of (motion/copy_state.hpp);
// elsewhere build it with designated initialisers, which must name every
// member in this order (turn and defer_atoms may be left out). The steps take it as const RigidIon&: a reference
// member writes its field all the same.
struct RigidIon {
  Quat& quat;                             // body-to-space orientation (normalised on reading); written
  Vec3& ang_mom;                          // space frame, kg m^2/s; written
  Vec3& ang_vel;                          // space frame, rad/s; written by the full steps only
  Vec3& charge_arm;                       // space frame, m; read for the field torque, then written
  const Vec3& charge_arm_body;            // body frame, m
  const Mat3& inv_inertia_body;           // body frame, 1/(kg m^2)
  std::vector<double>& atoms_space;       // 3 x nat, m; written (resized to atoms_body's size)
  const std::vector<double>& atoms_body;  // 3 x nat, m
  // The copy's pending turn, or null. With defer_atoms the steps record their
  // rotation there and leave atoms_space alone; without, they turn the atoms
  // and clear it.
  AtomTurn* turn = nullptr;
  bool defer_atoms = false;
};

}  // namespace quorvant
