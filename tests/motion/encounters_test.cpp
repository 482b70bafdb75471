// The exit of a two-body encounter from the molecule's own change of
// velocity: equal to the plain relative velocity in a two-body collision, and
// blind to a change of the ion's velocity that the molecule did not cause.

#include "motion/encounters.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvant {
namespace {

constexpr double kIonMass = 5.3e-26;        // kg, about 32 u
constexpr double kMoleculeMass = 4.65e-26;  // kg, N2

double one_minus_cos(const Vec3& g_in, const Vec3& g_out) {
  CopyState state;
  state.record_encounters = true;
  record_encounter(state, g_in, g_out);
  return state.encounters.g2_transfer / state.encounters.g2;
}

// A two-body impulse J conserves momentum: the molecule changes by -J/m, the
// ion by +J/M, and the plain relative velocity at exit is the two-body one.
TEST(TwoBodyExit, EqualsThePlainRelativeVelocityOfATwoBodyCollision) {
  const Vec3 v_gas{300, -120, 40}, v_ion{25, 10, -5}, J{-1.1e-23, 0.4e-23, 0.2e-23};
  const Vec3 v_gas_out{v_gas[0] - J[0] / kMoleculeMass, v_gas[1] - J[1] / kMoleculeMass,
                       v_gas[2] - J[2] / kMoleculeMass};
  const Vec3 v_ion_out{v_ion[0] + J[0] / kIonMass, v_ion[1] + J[1] / kIonMass, v_ion[2] + J[2] / kIonMass};
  const Vec3 g_in = relative_velocity(v_gas, v_ion);
  const Vec3 plain = relative_velocity(v_gas_out, v_ion_out);
  const Vec3 two_body = two_body_exit(g_in, v_gas, v_gas_out, kMoleculeMass, kIonMass);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(two_body[c], plain[c], 1e-9 * std::fabs(plain[c]) + 1e-12) << c;
  EXPECT_GT(one_minus_cos(g_in, two_body), 0.01);
}

// While the molecule flies on untouched, the ion recoils off another
// molecule inside the sphere (or the field pushes it): the plain relative
// velocity turns, the molecule was not deflected at all.
TEST(TwoBodyExit, IgnoresTheIonsRecoilOffAnotherMolecule) {
  const Vec3 v_gas{300, -120, 40}, v_ion{25, 10, -5}, v_ion_kicked{25, 160, -5};
  const Vec3 g_in = relative_velocity(v_gas, v_ion);
  EXPECT_GT(one_minus_cos(g_in, relative_velocity(v_gas, v_ion_kicked)), 0.01);
  EXPECT_EQ(one_minus_cos(g_in, two_body_exit(g_in, v_gas, v_gas, kMoleculeMass, kIonMass)), 0);
}

}  // namespace
}  // namespace quorvant
