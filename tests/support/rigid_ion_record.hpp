#pragma once
// The rotation steps' record of a test's ion: any struct with the members
// quat, ang_mom, ang_vel, charge_arm, charge_arm_body, inv_inertia,
// atoms_space and atoms_body, by those names.

#include "motion/rigid_ion.hpp"

namespace quorvant::testing {

template <class Ion>
RigidIon rigid_ion_record(Ion& ion) {
  return {.quat = ion.quat,
          .ang_mom = ion.ang_mom,
          .ang_vel = ion.ang_vel,
          .charge_arm = ion.charge_arm,
          .charge_arm_body = ion.charge_arm_body,
          .inv_inertia_body = ion.inv_inertia,
          .atoms_space = ion.atoms_space,
          .atoms_body = ion.atoms_body};
}

}  // namespace quorvant::testing
