#pragma once
// The rotational state of the molecular ion as the rotation steps read and
// write it, in one record of named references instead of eight positional
// arguments of the same few types.

#include <vector>

#include "quorvant/types.hpp"

namespace quorvant {

// References to one ion's fields; the record owns nothing and must not
// outlive them. A copy's record comes from rigid_ion_of (motion/copy_state.hpp);
// elsewhere build it with designated initialisers, which must name every
// member in this order. The steps take it as const RigidIon&: a reference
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
};

}  // namespace quorvant
