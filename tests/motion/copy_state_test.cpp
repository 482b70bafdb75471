#include "motion/copy_state.hpp"

#include <gtest/gtest.h>

namespace quorvant {
namespace {

// Four of the record's fields are three-vectors and two are atom arrays, so
// a mix-up between them would compile: each reference must be the copy's
// own field of that name, for a step to read and write the copy's state.
TEST(RigidIonOf, RefersToTheCopysOwnFields) {
  CopyState s;
  const RigidIon ion = rigid_ion_of(s);
  struct Field {
    const char* name;
    const void* in_record;
    const void* in_state;
  };
  const Field fields[] = {
      {"quat", &ion.quat, &s.quat},
      {"ang_mom", &ion.ang_mom, &s.ang_mom},
      {"ang_vel", &ion.ang_vel, &s.ang_vel},
      {"charge_arm", &ion.charge_arm, &s.charge_arm},
      {"charge_arm_body", &ion.charge_arm_body, &s.charge_arm_body},
      {"inv_inertia_body", &ion.inv_inertia_body, &s.inv_inertia_body},
      {"atoms_space", &ion.atoms_space, &s.atoms_space},
      {"atoms_body", &ion.atoms_body, &s.atoms_body},
  };
  for (const Field& f : fields) EXPECT_EQ(f.in_record, f.in_state) << f.name;
}

}  // namespace
}  // namespace quorvant
