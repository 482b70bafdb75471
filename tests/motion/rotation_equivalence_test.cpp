// The rotation step against a plain reference written here the direct way
// (the atoms turned by one 3 x 3 by 3 x nat product), on many random inputs
// with zeros, infinities, NaN payloads and extreme magnitudes mixed in: every
// output double must agree bit for bit.

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bitwise.hpp"

#include "motion/rotation.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

using testing::expect_same_bits;
using testing::SpecialValueDraw;

namespace plain {

// Quaternion product with the scalar part first. The order of the terms matters here:
// floating-point sums round differently when regrouped, and the results are compared by bits.
Quat product(const Quat& a, const Quat& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}
// The conjugate undoes the rotation only for a unit quaternion, so turn normalises the stored one
// before using it.
Quat conj(const Quat& q) { return {q[0], -q[1], -q[2], -q[3]}; }
Quat pure(const Vec3& v) { return {0.0, v[0], v[1], v[2]}; }
Vec3 vec(const Quat& q) { return {q[1], q[2], q[3]}; }
// Divides each component by the norm; multiplying by 1 / n would round twice and could change the
// last bit.
Quat unit(const Quat& q) {
  const double n = scaled_norm(q.data(), 4);
  return {q[0] / n, q[1] / n, q[2] / n, q[3] / n};
}
// Space to body frame as (q* v) q, the left product first; space below is the reverse, (q v) q*.
Vec3 body(const Quat& q, const Vec3& v) { return vec(product(product(conj(q), pure(v)), q)); }
Vec3 space(const Quat& q, const Vec3& v) { return vec(product(product(q, pure(v)), conj(q))); }
// The matrix is stored by columns, so row 1 is m[0], m[3], m[6]. The parentheses fix the order of
// the two additions.
Vec3 times(const Mat3& m, const Vec3& v) {
  return {(m[0] * v[0] + m[3] * v[1]) + m[6] * v[2], (m[1] * v[0] + m[4] * v[1]) + m[7] * v[2],
          (m[2] * v[0] + m[5] * v[1]) + m[8] * v[2]};
}
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Body-to-space matrix of a unit quaternion, written column by column to suit times and
// matrix_product. For a quarter turn about z, q = (√½, 0, 0, √½), base is 0 and the first column
// is (0, 1, 0): body x points along space y.
Mat3 rotation(const Quat& q) {
  const double base = 2.0 * q[0] * q[0] - 1.0;
  return {2.0 * q[1] * q[1] + base,          2.0 * (q[1] * q[2] + q[0] * q[3]), 2.0 * (q[1] * q[3] - q[0] * q[2]),
          2.0 * (q[1] * q[2] - q[0] * q[3]), 2.0 * q[2] * q[2] + base,          2.0 * (q[2] * q[3] + q[0] * q[1]),
          2.0 * (q[1] * q[3] + q[0] * q[2]), 2.0 * (q[2] * q[3] - q[0] * q[1]), 2.0 * q[3] * q[3] + base};
}

// Kick, drift and placement shared by both step forms; returns q'.
Quat turn(const Quat& stored, const Mat3& inv_inertia, const Vec3& L, const Vec3& tau, double kick,
          double drift_factor_dt, bool twin, const Vec3& arm_body, Vec3& arm, const std::vector<double>& atoms_body,
          std::vector<double>& atoms_space) {
  // Works on a normalised copy; the stored quaternion is replaced by the caller only after the
  // step.
  const Quat q = unit(stored);
  const Vec3 lb = body(q, L), tb = body(q, tau);
  // Euler's equations in the body frame: the momentum changes by the torque less w x L, where w is
  // the inverse inertia tensor times L.
  const Vec3 gyro = cross(times(inv_inertia, lb), lb);
  Vec3 lb_new;
  for (int i = 0; i < 3; ++i) lb_new[i] = lb[i] + (tb[i] - gyro[i]) * kick;
  // The angular velocity after the kick, that is at the middle of the drift, moves the
  // orientation. The kicked body momentum itself is dropped; the callers advance L in the space
  // frame.
  const Vec3 wb = times(inv_inertia, lb_new);
  const Quat dq = product(q, pure(wb));
  // The rate of q is half of q times (0, w). In the twin form the drift is twice the factor
  // passed, so a kick of h goes with a drift of 2h, just as dt / 2 goes with dt in the other form.
  Quat q_new;
  for (int i = 0; i < 4; ++i)
    q_new[i] = twin ? q[i] + dq[i] * 0.5 * 2.0 * drift_factor_dt : q[i] + dq[i] * 0.5 * drift_factor_dt;
  // Adding a first-order change lengthens the quaternion, and the matrix below holds only for unit
  // length.
  q_new = unit(q_new);
  const Mat3 r = rotation(q_new);
  // The arm and the atoms are turned afresh from their body-frame values, not from their last
  // space positions, so rounding does not build up in the shape of the ion.
  arm = times(r, arm_body);
  const std::int64_t nat = static_cast<std::int64_t>(atoms_body.size() / 3);
  atoms_space.resize(static_cast<std::size_t>(3 * nat));
  matrix_product(false, false, 3, nat, 3, r.data(), 3, atoms_body.data(), 3, atoms_space.data(), 3);
  return q_new;
}

// Cross product of the arm with the force (fx, 0, 0). The products with 0.0 stay written out
// because they matter for special values: an infinite arm component times zero is NaN, and signs
// of zero carry through.
Vec3 field_torque(const Vec3& a, double fx) {
  return {a[1] * 0.0 - a[2] * 0.0, a[2] * fx - a[0] * 0.0, a[0] * 0.0 - fx * a[1]};
}

void rotating(double E, Vec3& arm, Vec3& w, std::vector<double>& atoms_space, double dt, Vec3& L, const Vec3& arm_body,
              Quat& quat, const Mat3& inv_inertia, const std::vector<double>& atoms_body, double enhance) {
  Vec3 tau = {0.0, 0.0, 0.0};
  // Zero enhance means no field torque. NaN is unequal to zero, so it switches the torque on just
  // as 1 does.
  if (enhance != 0.0) {
    // w holds the force only for the moment; it is overwritten with the angular velocity at the
    // end of the step. The torque must be taken here, before turn replaces the arm.
    w = {E * 1.602e-19, 0.0, 0.0};
    tau = field_torque(arm, w[0]);
  }
  const Quat q_new = turn(quat, inv_inertia, L, tau, dt / 2.0, dt, false, arm_body, arm, atoms_body, atoms_space);
  // The two half kicks use the same torque, that of the starting arm, and are added one after the
  // other; a single tau * dt could round differently.
  for (int i = 0; i < 3; ++i) L[i] = L[i] + tau[i] * dt / 2.0 + tau[i] * dt / 2.0;
  // The angular velocity belongs to the new orientation and the fully kicked momentum, so L has to
  // be advanced first.
  w = space(q_new, times(inv_inertia, body(q_new, L)));
  quat = q_new;
}

void rotating_t(double E, Vec3& arm, std::vector<double>& atoms_space, double h, Vec3& L, const Vec3& arm_body,
                Quat& quat, const Mat3& inv_inertia, const std::vector<double>& atoms_body, const Vec3& tau_ext,
                double enhance) {
  Vec3 tau_field = {0.0, 0.0, 0.0};
  // Only the field part depends on enhance; the external torque acts even when it is zero.
  if (enhance != 0.0) tau_field = field_torque(arm, E * 1.602e-19);
  Vec3 tau;
  for (int i = 0; i < 3; ++i) tau[i] = tau_field[i] + tau_ext[i];
  const Quat q_new = turn(quat, inv_inertia, L, tau, h, h, true, arm_body, arm, atoms_body, atoms_space);
  // One half kick only, though the orientation has drifted 2h. The angular velocity is not updated
  // either, so the comparison also checks that the tested step leaves it alone.
  for (int i = 0; i < 3; ++i) L[i] = L[i] + tau[i] * h;
  quat = q_new;
}

}  // namespace plain

// Every output of one step.
struct Ion {
  Vec3 arm, arm_body, w, L;
  Quat quat;
  Mat3 inv_inertia;
  std::vector<double> atoms_body, atoms_space;

  // The record refers to this Ion's own storage: the tests pass it as a temporary and then read
  // the results from the Ion, which must outlive the call.
  RigidIon record() {
    return {.quat = quat,
            .ang_mom = L,
            .ang_vel = w,
            .charge_arm = arm,
            .charge_arm_body = arm_body,
            .inv_inertia_body = inv_inertia,
            .atoms_space = atoms_space,
            .atoms_body = atoms_body};
  }
};

// Trial kinds: realistic magnitudes, sprinkled specials, and values of any
// exponent (underflow, overflow and cancellation inside the products).
Ion make_ion(SpecialValueDraw& r, std::size_t nat, int kind) {
  // The specials are sprinkled in for kind 1 only. Kind 0 has none, so its values stay in the
  // range of a real flight.
  const double special = kind == 1 ? 0.05 : 0.0;
  auto value = [&](double scale) { return kind == 2 ? r.wide(1200) : r.any(scale, special); };
  Ion ion;
  for (double& v : ion.arm_body) v = value(1e-10);
  for (double& v : ion.arm) v = value(1e-10);
  for (double& v : ion.w) v = value(1.0);
  for (double& v : ion.L) v = value(1e-33);
  // Not of unit length as drawn, so a step that skipped the first normalisation would differ.
  for (double& v : ion.quat) v = kind == 2 ? r.wide(1200) : r.any(1.0, special);
  for (double& v : ion.inv_inertia) v = value(1e43);
  ion.atoms_body.resize(3 * nat);
  for (double& v : ion.atoms_body) v = value(1e-10);
  // Half of the trials start with 7 entries whatever the atom count, so the step has to set the
  // length itself; the fill of 5.0 would show an entry it failed to write.
  ion.atoms_space.assign(static_cast<std::size_t>(r.chance(0.5) ? 3 * nat : 7), 5.0);  // stale contents
  return ion;
}

void expect_same(const Ion& got, const Ion& want, const std::string& where) {
  expect_same_bits(got.arm.data(), want.arm.data(), 3, where + " charge_arm");
  expect_same_bits(got.w.data(), want.w.data(), 3, where + " ang_vel");
  expect_same_bits(got.L.data(), want.L.data(), 3, where + " ang_mom");
  expect_same_bits(got.quat.data(), want.quat.data(), 4, where + " quat");
  // The lengths must agree before the bits are compared over want's length. ASSERT leaves only
  // this helper, so the callers check HasFailure themselves.
  ASSERT_EQ(got.atoms_space.size(), want.atoms_space.size()) << where;
  expect_same_bits(got.atoms_space.data(), want.atoms_space.data(), want.atoms_space.size(), where + " atoms");
}

const std::size_t kAtomCounts[] = {0, 1, 2, 3, 7, 100, 1023, 1024, 1025, 4096, 5000, 9000};

TEST(RotationEquivalence, RotatingMatchesThePlainFormBitForBit) {
  SpecialValueDraw r(20240611);
  for (std::size_t nat : kAtomCounts) {
    for (int trial = 0; trial < 24; ++trial) {
      const int kind = trial % 3;
      const Ion start = make_ion(r, nat, kind);
      const double E = r.any(3e4, kind == 1 ? 0.2 : 0.0);
      const double dt = trial % 4 == 0 ? 1e-14 : r.any(1e-13, kind == 1 ? 0.2 : 0.0);
      // Zero for trials 0, 5, 10, 15 and 20, NaN for 7, 14 and 21, else 1. The NaN trials fall on
      // kinds 1, 2 and 0, one each.
      const double enhance = trial % 5 == 0 ? 0.0 : (trial % 7 == 0 ? NAN : 1.0);
      const std::string where = "nat " + std::to_string(nat) + " trial " + std::to_string(trial);

      Ion got = start, want = start;
      rotate_under_field(E, got.record(), dt, enhance);
      plain::rotating(E, want.arm, want.w, want.atoms_space, dt, want.L, want.arm_body, want.quat, want.inv_inertia,
                      want.atoms_body, enhance);
      expect_same(got, want, where);

      Ion fixed = start;
      want = start;
      // This form takes no time step; it must give what the plain step gives with 1e-14.
      rotate_hard_sphere_step(E, fixed.record(), enhance);
      plain::rotating(E, want.arm, want.w, want.atoms_space, 1e-14, want.L, want.arm_body, want.quat, want.inv_inertia,
                      want.atoms_body, enhance);
      expect_same(fixed, want, where + " fixed step");
      if (HasFailure()) return;
    }
  }
}

TEST(RotationEquivalence, RotatingtMatchesThePlainFormBitForBit) {
  SpecialValueDraw r(77001);
  for (std::size_t nat : kAtomCounts) {
    for (int trial = 0; trial < 24; ++trial) {
      const int kind = trial % 3;
      const Ion start = make_ion(r, nat, kind);
      const double E = r.any(3e4, kind == 1 ? 0.2 : 0.0);
      const double h = r.any(5e-14, kind == 1 ? 0.2 : 0.0);
      // Specials come in at rate 0.1 for each trial kind here, so even the realistic ions meet an
      // odd torque now and then.
      const Vec3 tau_ext = {r.any(1e-24, 0.1), r.any(1e-24, 0.1), r.any(1e-24, 0.1)};
      const double enhance = trial % 5 == 0 ? 0.0 : 1.0;
      const std::string where = "nat " + std::to_string(nat) + " trial " + std::to_string(trial);

      Ion got = start, want = start;
      rotate_with_half_kick(E, got.record(), h, tau_ext, enhance);
      plain::rotating_t(E, want.arm, want.atoms_space, h, want.L, want.arm_body, want.quat, want.inv_inertia,
                        want.atoms_body, tau_ext, enhance);
      expect_same(got, want, where);
      if (HasFailure()) return;
    }
  }
}

// The trajectory method's turn from the body-frame momentum kept from the
// last angular-velocity update: the same bits as the plain turn when that
// momentum belongs to the present quat and L, and also when it does not (a
// changed L or quat, another inverse inertia tensor), since it is then not used.
TEST(RotationEquivalence, RotatingtFromAKeptMomentumMatchesThePlainForm) {
  SpecialValueDraw r(4242);
  for (std::size_t nat : {std::size_t{0}, std::size_t{8}, std::size_t{1025}}) {
    for (int trial = 0; trial < 48; ++trial) {
      const int kind = trial % 3;
      const Ion start = make_ion(r, nat, kind);
      const double E = r.any(3e4, kind == 1 ? 0.2 : 0.0);
      const double h = r.any(5e-14, kind == 1 ? 0.2 : 0.0);
      const Vec3 tau_ext = {r.any(1e-24, 0.1), r.any(1e-24, 0.1), r.any(1e-24, 0.1)};
      const std::string where = "nat " + std::to_string(nat) + " trial " + std::to_string(trial);
      Ion got = start, want = start;

      const Mat3 other_inertia = got.inv_inertia;
      // With the kind going round in threes and this in fours, the 48 trials meet each of the 12
      // pairings four times.
      const int stale = trial % 4;  // 0: the momentum fits; 1, 2, 3: L, quat or the tensor differ
      // The added 1e-40 makes the momentum differ even where the x component is zero and doubling
      // would leave it unchanged.
      const Vec3 L_then = stale == 1 ? Vec3{got.L[0] * 2.0 + 1e-40, got.L[1], got.L[2]} : got.L;
      const Quat q_then = stale == 2 ? Quat{got.quat[0], got.quat[1], -got.quat[2] + 0.5, got.quat[3]} : got.quat;
      const BodyMomentum kept = body_momentum(q_then, stale == 3 ? other_inertia : got.inv_inertia, L_then);
      // Only a momentum that fits the present state has to give the same angular velocity as the
      // direct calculation.
      if (stale == 0) {
        const Vec3 w = angular_velocity(kept);
        const Vec3 w_plain = angular_velocity(got.quat, got.inv_inertia, got.L);
        expect_same_bits(w.data(), w_plain.data(), 3, where + " angular velocity");
      }

      rotate_with_half_kick(E, got.record(), h, tau_ext, 1.0, kept);
      // The plain form knows nothing of the kept momentum, so a stale one that was used after all
      // would show as a difference.
      plain::rotating_t(E, want.arm, want.atoms_space, h, want.L, want.arm_body, want.quat, want.inv_inertia,
                        want.atoms_body, tau_ext, 1.0);
      expect_same(got, want, where + " stale kind " + std::to_string(stale));
      if (HasFailure()) return;
    }
  }
}

// Many steps in a row on one ion: the state each step leaves is the next
// step's input, as in a flight.
TEST(RotationEquivalence, RepeatedStepsStayIdentical) {
  SpecialValueDraw r(5);
  for (std::size_t nat : {std::size_t{10}, std::size_t{1000}}) {
    // Kind 0, since a NaN would soon spread through the whole state and hide differences between
    // the two.
    Ion got = make_ion(r, nat, 0);
    Ion want = got;
    for (int step = 0; step < 500; ++step) {
      rotate_under_field(2e4, got.record(), 1e-14, 1.0);
      plain::rotating(2e4, want.arm, want.w, want.atoms_space, 1e-14, want.L, want.arm_body, want.quat,
                      want.inv_inertia, want.atoms_body, 1.0);
    }
    // Compared once after 500 steps: a bit that differs in one step is fed into the ones after it.
    expect_same(got, want, "nat " + std::to_string(nat));
  }
}

}  // namespace
}  // namespace quorvant
