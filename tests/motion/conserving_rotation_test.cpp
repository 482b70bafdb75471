// The energy-conserving rotation scheme against the physics of the free and
// the driven rigid rotor, and the written scheme's behaviour at the same
// steps as a characterisation.

#include <cmath>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "motion/conserving_rotation.hpp"
#include "motion/rotation.hpp"
#include "support/rigid_ion_record.hpp"

namespace quorvant {
namespace {

constexpr double kCharge = 1.602e-19;
constexpr double kAtoms[] = {1e-10, 0, 0, 0, 1.5e-10, 0, -0.7e-10, -0.4e-10, 1.1e-10};  // 3 atoms, body frame
constexpr Quat kTilt = {0.8, 0.3, -0.4, 0.35};  // a general orientation, before normalising

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// An asymmetric top of molecular size whose principal axes are not the body
// axes (inverse moments about 2.5e45, 4.1e45 and 9.1e45 1/(kg m^2)), spinning
// at a few 1e12 rad/s as a small ion does at room temperature.
struct Top {
  Mat3 inv_inertia = {2.6e45, 0.3e45, -0.2e45, 0.3e45, 4.1e45, 0.5e45, -0.2e45, 0.5e45, 9.0e45};
  Vec3 ang_mom = {1.2e-33, -0.8e-33, 0.6e-33};
  Quat quat = normalised(kTilt);
  Vec3 charge_arm_body = {0.9e-10, 0.3e-10, -0.5e-10};
  Vec3 charge_arm = to_space(quat, charge_arm_body);
  Vec3 ang_vel{};
  std::vector<double> atoms_body = std::vector<double>(std::begin(kAtoms), std::end(kAtoms));
  std::vector<double> atoms_space = atoms_body;

  double energy() const { return rotational_energy(quat, inv_inertia, ang_mom); }
  RigidIon record() { return testing::rigid_ion_record(*this); }
  void conserving(double E, double dt, double enhance) { rotate_conserving(E, record(), dt, enhance); }
  void written(double E, double dt, double enhance) { rotate_under_field(E, record(), dt, enhance); }
  void conserving_half_kick(double E, double h, const Vec3& tau, double enhance) {
    rotate_conserving_half_kick(E, record(), h, tau, enhance);
  }
};

TEST(PrincipalAxes, DiagonaliseTheSymmetricTensorWithAProperRotation) {
  const Mat3 tensors[] = {
      {2.6e45, 0.3e45, -0.2e45, 0.3e45, 4.1e45, 0.5e45, -0.2e45, 0.5e45, 9.0e45},  // general
      {3e45, 1e45, 0, 1e45, 3e45, 0, 0, 0, 5e45},                                  // two equal moments
      {1e45, 0, 0, 0, 1e45, 0, 0, 0, 1e45},                                        // spherical top
      {0, 0, 0, 0, 0, 0, 0, 0, 0},                                                 // rotation switched off
      {1e45, 2e45, 0, 2e45, 1e45, 0, 0, 0, 0},                                     // one zero moment
  };
  for (const Mat3& m : tensors) {
    const PrincipalAxes p = principal_axes(m);
    const double scale = std::fabs(m[0]) + std::fabs(m[4]) + std::fabs(m[8]) + 1e-300;
    for (int k = 0; k < 3; ++k) {
      const Vec3 u{p.axes[3 * k], p.axes[3 * k + 1], p.axes[3 * k + 2]};
      const Vec3 mu = mat3_times(m, u);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(mu[i], p.inverse_moment[k] * u[i], 1e-14 * scale) << k << i;
      for (int l = 0; l < 3; ++l) {
        const Vec3 v{p.axes[3 * l], p.axes[3 * l + 1], p.axes[3 * l + 2]};
        EXPECT_NEAR(dot(u, v), k == l ? 1.0 : 0.0, 1e-15);
      }
    }
    const Vec3 third = cross({p.axes[0], p.axes[1], p.axes[2]}, {p.axes[3], p.axes[4], p.axes[5]});
    EXPECT_NEAR(dot(third, {p.axes[6], p.axes[7], p.axes[8]}), 1.0, 1e-15) << "a rotation, not a reflection";
  }
  // A diagonal tensor keeps the body axes exactly.
  const PrincipalAxes d = principal_axes({2e45, 0, 0, 0, 7e45, 0, 0, 0, 3e45});
  EXPECT_EQ(d.inverse_moment, (Vec3{2e45, 7e45, 3e45}));
  EXPECT_EQ(d.axes, (Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

// The free rotor over 1 microsecond at the free-flight sub-step: the
// conserving scheme keeps the energy and the space-frame momentum, the
// written scheme does not (here it gains a third; it depends on the start).
TEST(ConservingRotation, FreeAsymmetricTopKeepsEnergyAndMomentumOverAMicrosecond) {
  const double dt = 9e-14;
  const long steps = std::lround(1e-6 / dt);
  Top conserving, written;
  const double e0 = conserving.energy();
  const Vec3 l0 = conserving.ang_mom;
  double worst = 0;
  for (long i = 0; i < steps; ++i) {
    conserving.conserving(0, dt, 0);
    if (i % 100000 == 0) worst = std::fmax(worst, std::fabs(conserving.energy() / e0 - 1));
  }
  worst = std::fmax(worst, std::fabs(conserving.energy() / e0 - 1));
  EXPECT_LT(worst, 1e-9);
  EXPECT_EQ(conserving.ang_mom, l0) << "no torque: the space-frame momentum is never touched";
  // The recorded angular velocity belongs to the new orientation.
  const Vec3 w = angular_velocity(conserving.quat, conserving.inv_inertia, conserving.ang_mom);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(conserving.ang_vel[i], w[i]);
  // The atoms and the charge arm follow the orientation.
  const Vec3 atom2 = to_space(conserving.quat, {0, 1.5e-10, 0});
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(conserving.atoms_space[3 + i], atom2[i], 1e-24);
  const Vec3 arm = to_space(conserving.quat, conserving.charge_arm_body);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(conserving.charge_arm[i], arm[i], 1e-24);

  for (long i = 0; i < steps; ++i) written.written(0, dt, 0);
  EXPECT_GT(std::fabs(written.energy() / e0 - 1), 0.1) << "characterisation of the written scheme";
  EXPECT_EQ(written.ang_mom, l0);
}

// The same at the hard-sphere model's step and with the trajectory method's
// half-kick form (its second kick given by the caller, here zero torque).
TEST(ConservingRotation, FreeTopKeepsItsEnergyAtTheCollisionModelsSteps) {
  Top hard_sphere, trajectory;
  const double e0 = hard_sphere.energy();
  for (long i = 0; i < 1000000; ++i) hard_sphere.conserving(0, 1e-14, 1);
  for (long i = 0; i < 1000000; ++i) trajectory.conserving_half_kick(0, 1e-15, {0, 0, 0}, 1);
  EXPECT_LT(std::fabs(hard_sphere.energy() / e0 - 1), 1e-10);
  EXPECT_LT(std::fabs(trajectory.energy() / e0 - 1), 1e-10);
  EXPECT_EQ(hard_sphere.ang_mom, Top().ang_mom);
  EXPECT_EQ(trajectory.ang_mom, Top().ang_mom);
}

// Independent reference: Euler's equations dL_b/dt = L_b x I^-1 L_b and
// dq/dt = q (x) (0, w_b) / 2 by the classical Runge-Kutta method at a step
// far below the rotation period.
struct Reference {
  Quat q;
  Vec3 lb;
  Mat3 inv;
  void derivative(const Quat& qq, const Vec3& l, Quat& dq, Vec3& dl) const {
    const Vec3 w = mat3_times(inv, l);
    dl = cross(l, w);
    dq = {0.5 * (-qq[1] * w[0] - qq[2] * w[1] - qq[3] * w[2]), 0.5 * (qq[0] * w[0] + qq[2] * w[2] - qq[3] * w[1]),
          0.5 * (qq[0] * w[1] - qq[1] * w[2] + qq[3] * w[0]), 0.5 * (qq[0] * w[2] + qq[1] * w[1] - qq[2] * w[0])};
  }
  void step(double h) {
    Quat k1q, k2q, k3q, k4q, tq;
    Vec3 k1l, k2l, k3l, k4l, tl;
    auto along = [&](const Quat& dq, const Vec3& dl, double f) {
      for (int i = 0; i < 4; ++i) tq[i] = q[i] + f * dq[i];
      for (int i = 0; i < 3; ++i) tl[i] = lb[i] + f * dl[i];
    };
    derivative(q, lb, k1q, k1l);
    along(k1q, k1l, h / 2);
    derivative(tq, tl, k2q, k2l);
    along(k2q, k2l, h / 2);
    derivative(tq, tl, k3q, k3l);
    along(k3q, k3l, h);
    derivative(tq, tl, k4q, k4l);
    for (int i = 0; i < 4; ++i) q[i] += h / 6 * (k1q[i] + 2 * k2q[i] + 2 * k3q[i] + k4q[i]);
    for (int i = 0; i < 3; ++i) lb[i] += h / 6 * (k1l[i] + 2 * k2l[i] + 2 * k3l[i] + k4l[i]);
  }
};

// Largest difference between where two orientations put the unit body axes.
double orientation_error(const Quat& a, const Quat& b) {
  double worst = 0;
  for (const Vec3& axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) {
    const Vec3 u = to_space(normalised(a), axis), v = to_space(normalised(b), axis);
    for (int i = 0; i < 3; ++i) worst = std::fmax(worst, std::fabs(u[i] - v[i]));
  }
  return worst;
}

TEST(ConservingRotation, FollowsTheTrueMotion) {
  const double span = 1e-12;  // several radians at these rates
  Top start;
  Reference ref{start.quat, to_body(start.quat, start.ang_mom), start.inv_inertia};
  for (int i = 0; i < 100000; ++i) ref.step(span / 100000);

  // The free-flight sub-step (about 0.4 rad of turn per step here), the
  // hard-sphere model's step and a trajectory-method step.
  for (double dt : {9e-14, 1e-14, 2e-15}) {
    SCOPED_TRACE(dt);
    Top top;
    const long steps = std::lround(span / dt);
    for (long i = 0; i < steps; ++i) top.conserving(0, dt, 0);
    // The remainder of the span, if dt does not divide it.
    top.conserving(0, span - static_cast<double>(steps) * dt, 0);
    EXPECT_LT(orientation_error(top.quat, ref.q), 1e-6);
  }
  // The written scheme at the free-flight sub-step is far off by then.
  Top written;
  for (long i = 0; i < std::lround(span / 9e-14); ++i) written.written(0, 9e-14, 0);
  EXPECT_GT(orientation_error(written.quat, ref.q), 1e-2);
}

TEST(TorqueKick, ChangesTheAngularMomentumByTorqueTimesStep) {
  // The kick itself.
  Vec3 l{1e-33, -2e-33, 3e-34};
  const Vec3 tau{4e-22, 1e-23, -7e-22};
  const double dt = 3e-15;
  Vec3 expected;
  for (int i = 0; i < 3; ++i) expected[i] = l[i] + tau[i] * dt;
  torque_kick(l, tau, dt);
  EXPECT_EQ(l, expected);

  // A body that cannot turn (I^-1 = 0) in the field: both half kicks use the
  // same torque, so the momentum changes by exactly tau_field dt (the step a
  // power of two, so that its halves are exact).
  const double E = 2e6, step = 0x1p-46;
  struct Case {
    const char* name;
    bool half_kick_form;
    Vec3 tau_ext;
  };
  const Case cases[] = {{"free-flight form", false, {0, 0, 0}},
                        {"half-kick form, no gas torque", true, {0, 0, 0}},
                        {"half-kick form, gas torque", true, {3e-21, -1e-21, 2e-21}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Top stiff;
    stiff.inv_inertia = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    stiff.ang_mom = {0, 0, 0};
    stiff.quat = {1, 0, 0, 0};  // the arm the rotation matrix gives is then the body arm, bit for bit
    stiff.charge_arm = stiff.charge_arm_body;
    const Vec3 arm = stiff.charge_arm;
    const Vec3 force{E * kCharge, 0, 0};
    const Vec3 tau_field = cross(arm, force);
    if (c.half_kick_form) {
      stiff.conserving_half_kick(E, step / 2, c.tau_ext, 1);
      // First kick (field + gas) * h, then the field's own second kick * h.
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stiff.ang_mom[i], (tau_field[i] + c.tau_ext[i]) * (step / 2) + tau_field[i] * (step / 2)) << i;
    } else {
      stiff.conserving(E, step, 1);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(stiff.ang_mom[i], tau_field[i] * step) << i;
    }
    EXPECT_EQ(stiff.charge_arm, arm) << "the body did not turn";
  }
}

// In the field the charge arm feels the torque of the potential energy
// -F a_x. Kick, free rotation, kick keeps the total energy, rotation plus
// that potential energy, within a small band that shrinks with the square of
// the step, and does not let it drift; the torque itself does work.
TEST(ConservingRotation, TotalEnergyInTheFieldStaysWithinABand) {
  Top base;
  base.inv_inertia = {2.413050711e45, 0, 0, 0, 2.413050711e45, 0, 0, 0, 9.961665129e45};
  auto worst_change = [&](double E, double dt, double span, Vec3* ang_mom_change) {
    Top top = base;
    const double fx = E * kCharge;
    auto total = [&] { return top.energy() - fx * top.charge_arm[0]; };
    const double e0 = total();
    double worst = 0;
    for (long i = 0; i < std::lround(span / dt); ++i) {
      top.conserving(E, dt, 1);
      worst = std::fmax(worst, std::fabs(total() - e0));
    }
    if (ang_mom_change != nullptr)
      for (int c = 0; c < 3; ++c) (*ang_mom_change)[c] = top.ang_mom[c] - base.ang_mom[c];
    return worst / (fx * 2 * std::sqrt(dot(top.charge_arm_body, top.charge_arm_body)));  // of the potential's range
  };
  // The examples' field (10 Td in helium), 100 ns of free flight.
  Vec3 dl{};
  EXPECT_LT(worst_change(244746, 9e-14, 100e-9, &dl), 0.05);
  EXPECT_GT(std::sqrt(dot(dl, dl)), 1e-3 * std::sqrt(dot(base.ang_mom, base.ang_mom)));
  // A field strong enough to swing the ion within picoseconds: second order.
  const double coarse = worst_change(5e8, 1e-14, 1e-9, nullptr);
  const double fine = worst_change(5e8, 1e-15, 1e-9, nullptr);
  EXPECT_LT(coarse, 1e-2);
  EXPECT_GT(coarse / fine, 30);
  // Without the torque switch the field does nothing.
  Top off;
  off.conserving(5e8, 9e-14, 0);
  EXPECT_EQ(off.ang_mom, base.ang_mom);
}

// The written scheme on the free methylammonium rotor (a symmetric top) at
// the free-flight sub-step, as measured in the flight routine with no gas
// contact and no field: it gives up a fifth of the rotational energy within
// a fraction of a nanosecond, and the mean squared angular velocity falls to
// under half. At 2e-15 s it keeps the energy to a fraction of a percent.
TEST(WrittenRotation, LosesRotationalEnergyAtTheFreeFlightStep) {
  const Mat3 inv = {2.413050711e45, 0, 0, 0, 2.413050711e45, 0, 0, 0, 9.961665129e45};
  const Vec3 w0{5e12, 0, 6e12};
  auto run = [&](double dt, double span) {
    Top top;
    top.inv_inertia = inv;
    top.quat = {1, 0, 0, 0};
    top.ang_mom = {w0[0] / inv[0], w0[1] / inv[4], w0[2] / inv[8]};
    const double e0 = top.energy();
    for (long i = 0; i < std::lround(span / dt); ++i) top.written(0, dt, 0);
    const Vec3 w = angular_velocity(top.quat, inv, top.ang_mom);
    return std::pair<double, double>{top.energy() / e0, dot(w, w) / dot(w0, w0)};
  };
  const auto [energy, omega_sq] = run(9e-14, 20e-9);
  EXPECT_NEAR(energy, 0.80, 0.02);
  EXPECT_NEAR(omega_sq, 0.45, 0.03);
  const auto [energy_fine, omega_sq_fine] = run(2e-15, 1e-9);
  EXPECT_NEAR(energy_fine, 1.0, 0.005);
  (void)omega_sq_fine;
}

}  // namespace
}  // namespace quorvant
