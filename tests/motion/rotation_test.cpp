/*
 * Drives the rigid-ion rotation routines and their quaternion helpers through a small fixture,
 * Ion, which holds the full rotational state. A test sets orientation, momentum and arm, calls one
 * of the steppers through the fixture, then reads the results back from the same fields. Expected
 * values come from hand-derived torques, from rotation matrices, or from a twin ion sent down
 * another path. Where two paths must do the same arithmetic the comparison is exact; elsewhere the
 * tolerance is scaled to the quantity's magnitude.
 */
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion/rotation.hpp"
#include "numerics/numerics.hpp"
#include "support/rigid_ion_record.hpp"

namespace quorvant {
namespace {

// Enters the expected torques, which are compared to within 4 ulp, so it has to equal the charge
// the rotation code uses.
constexpr double kCharge = 1.602e-19;

// A small molecular ion in a general orientation with a general inverse
// inertia tensor (symmetric, not diagonal), realistic magnitudes.
struct Ion {
  Vec3 charge_arm_body = {1.2e-10, -0.4e-10, 0.7e-10};
  Vec3 charge_arm{};
  Vec3 ang_vel = {5.0, -6.0, 7.0};  // stale value, overwritten by rotate_under_field
  Vec3 ang_mom = {3e-33, -1e-33, 2e-33};
  Quat quat{};
  Mat3 inv_inertia = {1.0e43, 0.1e43, -0.05e43, 0.1e43, 2.0e43, 0.2e43, -0.05e43, 0.2e43, 1.5e43};
  std::vector<double> atoms_body;
  std::vector<double> atoms_space;

  Ion() {
    // Four atoms as consecutive x, y, z triples.
    const double atoms[] = {1e-10, 0, 0, 0, 2e-10, 0, -1e-10, -1e-10, 3e-10, 0.5e-10, 0.2e-10, -0.8e-10};
    atoms_body.assign(std::begin(atoms), std::end(atoms));
    // The squares sum to 1.0125, so this needs normalising before it is a rotation.
    const Quat tilted = {0.8, 0.3, -0.4, 0.35};
    quat = normalised(tilted);
    // The space-frame arm must match the orientation before the first step, because the field
    // torque is formed from it.
    charge_arm = to_space(quat, charge_arm_body);
  }

  // The record gives the steppers access to this ion's own fields, so their results appear here
  // and the ion must outlive the call.
  RigidIon record() { return testing::rigid_ion_record(*this); }
  void rotate(double E, double dt, double enhance) { rotate_under_field(E, record(), dt, enhance); }
  // h is half the time the body turns through: h = dt / 2 gives the same orientation as rotate
  // with dt, but half the momentum change and no update of ang_vel.
  void rotate_t(double E, double h, const Vec3& tau_ext, double enhance) {
    rotate_with_half_kick(E, record(), h, tau_ext, enhance);
  }
};

void expect_near3(const Vec3& a, const Vec3& b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

TEST(QuaternionHelpers, AgreeWithRotationMatrixAndConvention) {
  // A quarter turn about z takes x to y.
  const double c = std::sqrt(0.5);
  expect_near3(to_space({c, 0, 0, c}, {1, 0, 0}), {0, 1, 0}, 1e-15);
  expect_near3(to_body({c, 0, 0, c}, {0, 1, 0}), {1, 0, 0}, 1e-15);

  const Quat qs[] = {normalised({0.8, 0.3, -0.4, 0.35}), normalised({-0.1, 0.9, 0.2, -0.3}), {1, 0, 0, 0}};
  const Vec3 v = {0.3, -1.7, 2.2};
  for (const Quat& q : qs) {
    const Mat3 r = rotation_matrix(q);
    // Elements are stored column by column, so swapping the indices gives the transpose, which is
    // the inverse rotation.
    const Mat3 rt = {r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]};
    expect_near3(to_space(q, v), mat3_times(r, v), 1e-14);
    expect_near3(to_body(q, v), mat3_times(rt, v), 1e-14);
    expect_near3(to_body(q, to_space(q, v)), v, 1e-14);
    // R is orthonormal: R^T R = I
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0;
        for (int l = 0; l < 3; ++l) s += r[l + 3 * i] * r[l + 3 * j];
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 4e-15);
      }
  }
}

TEST(QuaternionHelpers, MatrixVectorSumsColumnsInOrder) {
  const Mat3 m = {1, 0, 0, 1e16, 0, 0, -1e16, 0, 0};
  // (1*1 + 1e16*1) + (-1e16*1) = 0 with the column order, 1 with the reverse.
  EXPECT_EQ(mat3_times(m, {1, 1, 1})[0], 0.0);
  expect_near3(cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}, 0.0);
  expect_near3(cross({0, 2, 0}, {3, 0, 0}), {0, 0, -6}, 0.0);
}

TEST(RotateUnderField, NothingTurnsWithoutMomentumOrTorque) {
  struct Case {
    double E, enhance;
  };
  // No field, a field switched off by a zero enhance, and both together.
  const Case cases[] = {{0.0, 1.0}, {2.5e4, 0.0}, {0.0, 0.0}};
  for (const Case& c : cases) {
    Ion ion;
    ion.ang_mom = {0, 0, 0};
    const Quat q0 = ion.quat;
    ion.rotate(c.E, 3e-12, c.enhance);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ion.quat[i], q0[i], 3e-16);
    // Zero tolerance: the stale starting velocity must be replaced by exact zeros, not merely
    // reduced.
    expect_near3(ion.ang_vel, {0, 0, 0}, 0.0);
    expect_near3(ion.ang_mom, {0, 0, 0}, 0.0);
    const Mat3 r = rotation_matrix(ion.quat);
    expect_near3(ion.charge_arm, mat3_times(r, ion.charge_arm_body), 1e-26);
    ASSERT_EQ(ion.atoms_space.size(), ion.atoms_body.size());
    for (std::size_t a = 0; a < ion.atoms_body.size(); a += 3) {
      const Vec3 want = mat3_times(r, {ion.atoms_body[a], ion.atoms_body[a + 1], ion.atoms_body[a + 2]});
      expect_near3({ion.atoms_space[a], ion.atoms_space[a + 1], ion.atoms_space[a + 2]}, want, 1e-26);
    }
  }
}

TEST(RotateUnderField, FreeRotationAboutPrincipalAxis) {
  // Diagonal inverse inertia, L along each principal axis in turn, identity
  // orientation: the body turns about that axis at |w| = L / I.
  const double inertia[3] = {1e-43, 2e-43, 4e-43};
  const double omega = 1e11, dt = 1e-14;  // 1e-3 rad per step
  for (int axis = 0; axis < 3; ++axis) {
    Ion ion;
    ion.inv_inertia = {1 / inertia[0], 0, 0, 0, 1 / inertia[1], 0, 0, 0, 1 / inertia[2]};
    ion.quat = {1, 0, 0, 0};
    ion.ang_mom = {0, 0, 0};
    ion.ang_mom[axis] = inertia[axis] * omega;
    const Vec3 l0 = ion.ang_mom;
    const int steps = 1000;
    for (int s = 0; s < steps; ++s) ion.rotate(1e5, dt, 0.0);

    // With enhance at 0 the 1e5 field exerts no torque, so 1000 steps must leave the momentum
    // unchanged to the last bit.
    EXPECT_EQ(ion.ang_mom, l0);
    EXPECT_NEAR(scaled_norm(ion.quat.data(), 4), 1.0, 1e-15);
    for (int i = 0; i < 3; ++i) {
      if (i != axis) {
        EXPECT_EQ(ion.quat[1 + i], 0.0);
      }
    }
    // The normalised first-order drift turns by 2 atan(w dt / 2) per step.
    const double angle = 2.0 * std::atan2(ion.quat[1 + axis], ion.quat[0]);
    EXPECT_NEAR(angle, steps * 2.0 * std::atan(omega * dt / 2.0), 1e-12);
    // 2 atan(x / 2) falls short of x by about x^3 / 12. For x = 1e-3 that is 8.3e-11 per step, or
    // 8.3e-8 after 1000 steps, just inside the tolerance.
    EXPECT_NEAR(angle, steps * omega * dt, 1e-7);
    Vec3 w = {0, 0, 0};
    w[axis] = omega;
    expect_near3(ion.ang_vel, w, omega * 1e-14);
  }
}

TEST(RotateUnderField, FieldTorqueOnChargeArm) {
  // Torque = arm x (F, 0, 0) = (0, a_z F, -a_y F); L starts at 0, so one step
  // adds torque * dt.
  const double E = 3.0e4, dt = 2e-12;
  const double F = E * kCharge;
  const Vec3 arms[] = {{0, 2e-10, 0}, {1e-10, 0, 0}, {0, 0, -3e-10}, {1e-10, -2e-10, 5e-11}};
  for (const Vec3& arm : arms) {
    // The factor acts as a switch here: NaN differs from 0.0, so it must give the same finite
    // torque as 1.0 and never be multiplied in.
    for (double enhance : {1.0, std::numeric_limits<double>::quiet_NaN(), 0.0}) {
      Ion ion;
      ion.quat = {1, 0, 0, 0};
      ion.charge_arm_body = arm;
      ion.charge_arm = arm;
      ion.ang_mom = {0, 0, 0};
      ion.rotate(E, dt, enhance);
      const bool on = enhance != 0.0;
      const Vec3 tau = on ? Vec3{0.0, arm[2] * F, -arm[1] * F} : Vec3{0, 0, 0};
      // For the first arm F = 4.806e-15, so the z torque is -2e-10 * F = -9.612e-25 and one step
      // leaves L_z = -1.9224e-36. The second arm lies along the field and gives no torque.
      for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(ion.ang_mom[i], tau[i] * dt) << i << " enhance " << enhance;
    }
  }
}

TEST(RotateUnderField, StoredQuaternionIsNormalisedOnReading) {
  Ion a, b;
  a.quat = {2, 0, 0, 0};
  b.quat = {1, 0, 0, 0};
  a.charge_arm = b.charge_arm = a.charge_arm_body;
  // The velocity helper must normalise its argument too. Dividing 2 by 2 is exact, which is why
  // these comparisons can demand identical bits.
  EXPECT_EQ(angular_velocity(a.quat, a.inv_inertia, a.ang_mom), angular_velocity(b.quat, b.inv_inertia, b.ang_mom));
  a.rotate(4e4, 1e-13, 1.0);
  b.rotate(4e4, 1e-13, 1.0);
  EXPECT_EQ(a.quat, b.quat);
  EXPECT_EQ(a.ang_mom, b.ang_mom);
  EXPECT_EQ(a.ang_vel, b.ang_vel);
  EXPECT_EQ(a.charge_arm, b.charge_arm);
  EXPECT_EQ(a.atoms_space, b.atoms_space);
  EXPECT_NEAR(scaled_norm(a.quat.data(), 4), 1.0, 1e-15);
}

TEST(RotateUnderField, AngularVelocityFollowsTheNewMomentum) {
  Ion ion;
  ion.rotate(5e4, 1e-13, 1.0);
  // Velocities are around 1e10 here, so 1e-3 allows only round-off. Both the orientation and the
  // momentum passed in are those after the step.
  expect_near3(ion.ang_vel, angular_velocity(ion.quat, ion.inv_inertia, ion.ang_mom), 1e-3);
  // omega . L = 2 x kinetic energy > 0 for a positive definite tensor
  double power = 0;
  for (int i = 0; i < 3; ++i) power += ion.ang_vel[i] * ion.ang_mom[i];
  EXPECT_GT(power, 0.0);
}

TEST(RotateUnderField, NoAtomsGiveEmptyArray) {
  Ion ion;
  ion.atoms_body.clear();
  // Leftover output from an earlier step must be dropped when there are no atoms, by either
  // stepper.
  ion.atoms_space = {1, 2, 3};
  ion.rotate(1e4, 1e-13, 1.0);
  EXPECT_TRUE(ion.atoms_space.empty());
  Ion twin;
  twin.atoms_body.clear();
  twin.atoms_space = {1, 2, 3};
  twin.rotate_t(1e4, 5e-14, {0, 0, 0}, 1.0);
  EXPECT_TRUE(twin.atoms_space.empty());
}

TEST(RotateUnderField, FixedStepIsRotatingWithTenFemtoseconds) {
  Ion a, b;
  a.rotate(6e4, 1e-14, 1.0);
  // Takes no time step of its own; it must match a step of 1e-14 s bit for bit.
  rotate_hard_sphere_step(6e4, b.record(), 1.0);
  EXPECT_EQ(a.quat, b.quat);
  EXPECT_EQ(a.ang_mom, b.ang_mom);
  EXPECT_EQ(a.ang_vel, b.ang_vel);
  EXPECT_EQ(a.atoms_space, b.atoms_space);
}

TEST(RotateWithHalfKick, HalfStepTurnsAsFarAsRotatingWithHalfTheKick) {
  for (double E : {0.0, 7e4, -2e5}) {
    Ion full, half;
    const double dt = 4e-13;
    const Vec3 l0 = full.ang_mom;
    const Vec3 w0 = half.ang_vel;
    full.rotate(E, dt, 1.0);
    half.rotate_t(E, dt / 2.0, {0, 0, 0}, 1.0);
    EXPECT_EQ(half.quat, full.quat) << E;
    EXPECT_EQ(half.charge_arm, full.charge_arm) << E;
    EXPECT_EQ(half.atoms_space, full.atoms_space) << E;
    EXPECT_EQ(half.ang_vel, w0);  // left alone
    for (int i = 0; i < 3; ++i) {
      const double full_change = full.ang_mom[i] - l0[i];
      // Subtracting l0 from a nearly equal momentum leaves round-off in proportion to l0, hence
      // the relative tolerance. The tiny constant keeps the bound above zero should a component of
      // l0 be zero.
      EXPECT_NEAR(half.ang_mom[i] - l0[i], full_change / 2.0, 1e-15 * std::fabs(l0[i]) + 1e-300) << E;
    }
  }
}

TEST(RotateWithHalfKick, ExternalTorqueAddsToTheFieldTorque) {
  const double E = 5e4, h = 1e-13;
  const Vec3 tau_ext = {2e-21, -1e-21, 4e-21};
  Ion ion;
  ion.ang_mom = {0, 0, 0};
  // Copied before the call, since the step overwrites charge_arm while the kick uses the arm at
  // the old orientation.
  const Vec3 arm = ion.charge_arm;
  ion.rotate_t(E, h, tau_ext, 1.0);
  const Vec3 tau_field = {0.0, arm[2] * E * kCharge, -arm[1] * E * kCharge};
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(ion.ang_mom[i], (tau_field[i] + tau_ext[i]) * h) << i;

  // With the external torque alone the body starts to turn.
  Ion still;
  still.ang_mom = {0, 0, 0};
  const Quat q0 = still.quat;
  // The kick gives L = 1e-18 * 1e-13 = 1e-31, a rate of order 1e12 rad/s, so the turn is far above
  // round-off. It also shows that the drift uses the momentum after the kick.
  still.rotate_t(0.0, h, {0, 0, 1e-18}, 1.0);
  EXPECT_NE(still.quat, q0);
}

}  // namespace
}  // namespace quorvant
