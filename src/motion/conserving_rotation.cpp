// The energy-conserving rotation: the free rotor followed along its true
// motion with both of its invariants kept exactly, and torque kicks around it.
//
// Notation: m is the angular momentum in principal-axis coordinates, lambda
// the inverse principal moments, H = 0.5 m . lambda m the rotational energy,
// G = |m|. The free rotor's m moves on the curve where the sphere |m| = G
// meets the ellipsoid of energy H (Euler's equations dm/dt = m x lambda m);
// the orientation follows from m and one angle. With n = m / G, a fixed unit
// principal axis e (e . n > 0) and C(n) the shortest turn that takes e to n,
// the body-to-space rotation is
//   R(t) = R(0) C(n(0)) Rot(e, psi(t)) C(n(t))^T,
//   dpsi/dt = 2H / G - e . (n x dn/dt) / (1 + e . n),
// which gives R(t) m(t) = R(0) m(0): the space-frame momentum stays. m and
// psi are integrated together by the classical Runge-Kutta method in
// sub-steps of at most kLargestTurn radians of the body, and m is put back on
// the invariant curve after every sub-step, so that the energy and |m| are
// those of the start to rounding, at any step length, and the motion is the
// free rotor's to within a small fraction of a radian per microsecond.

#include "motion/conserving_rotation.hpp"

#include <cmath>
#include <cstdint>

#include "motion/rotation.hpp"
#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

Vec3 axis_column(const Mat3& axes, int k) { return {axes[3 * k], axes[3 * k + 1], axes[3 * k + 2]}; }

double principal_energy(const Vec3& lambda, const Vec3& m) {
  return 0.5 * ((lambda[0] * m[0] * m[0] + lambda[1] * m[1] * m[1]) + lambda[2] * m[2] * m[2]);
}

// The body-frame momentum of space-frame L under q, in principal coordinates.
// q* (0, L) q is |q|^2 times the turned L; dividing by |q|^2 makes m depend on
// the direction of q alone. A normalised q is a unit quaternion only to
// rounding, and the norms of successive normalisations differ a little in one
// direction: aiming at an energy measured at one norm from another would
// ratchet the energy step by step.
Vec3 principal_momentum(const Quat& q, const Vec3& ang_mom, const PrincipalAxes& p) {
  const double norm_sq = (q[0] * q[0] + q[1] * q[1]) + (q[2] * q[2] + q[3] * q[3]);
  Vec3 mb = to_body(q, ang_mom);
  for (double& x : mb) x /= norm_sq;
  return {dot(axis_column(p.axes, 0), mb), dot(axis_column(p.axes, 1), mb), dot(axis_column(p.axes, 2), mb)};
}

constexpr double kLargestTurn = 0.1;  // rad per sub-step

Vec3 scaled(const Vec3& v, double f) { return {v[0] * f, v[1] * f, v[2] * f}; }
Vec3 plus(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 times_lambda(const Vec3& lambda, const Vec3& m) { return {lambda[0] * m[0], lambda[1] * m[1], lambda[2] * m[2]}; }

// The shortest turn that takes the unit vector e to the unit vector n.
Quat shortest_turn(const Vec3& e, const Vec3& n) {
  const Vec3 axis = cross(e, n);
  const double w = 1 + dot(e, n);
  const double norm = std::sqrt(w * w + dot(axis, axis));
  return {w / norm, axis[0] / norm, axis[1] / norm, axis[2] / norm};
}

// Puts m back on the curve |m|^2 = 2 g, m . lambda m = 2 h (g = G^2 / 2) by
// Newton steps of least length; along a principal axis, where the two
// surfaces touch, on the sphere alone.
Vec3 onto_invariants(Vec3 m, const Vec3& lambda, double g, double h) {
  for (int iteration = 0; iteration < 3; ++iteration) {
    const Vec3 lm = times_lambda(lambda, m);
    const double r1 = 0.5 * dot(m, m) - g;
    const double r2 = 0.5 * dot(m, lm) - h;
    // Gradients m and lambda m; solve (J J^T) c = -r, correction J^T c.
    const double a11 = dot(m, m), a12 = dot(m, lm), a22 = dot(lm, lm);
    const double det = a11 * a22 - a12 * a12;
    if (det > 1e-12 * a11 * a22) {
      const double c1 = (-r1 * a22 + r2 * a12) / det;
      const double c2 = (-r2 * a11 + r1 * a12) / det;
      m = plus(m, plus(scaled(m, c1), scaled(lm, c2)));
    } else {
      m = scaled(m, std::sqrt(2 * g / dot(m, m)));
      break;
    }
  }
  return m;
}

// Time derivative of (m, psi) for the reference axis e.
void motion(const Vec3& m, const Vec3& lambda, const Vec3& e, double two_h_over_g, double g_inverse, Vec3& dm,
            double& dpsi) {
  dm = cross(m, times_lambda(lambda, m));
  const Vec3 n = scaled(m, g_inverse);
  const Vec3 dn = scaled(dm, g_inverse);
  dpsi = two_h_over_g - dot(e, cross(n, dn)) / (1 + dot(e, n));
}

// The free rotor over dt: q is turned in place (normalised on return); the
// result is m at the end, on the invariant curve of the start.
Vec3 follow_free_rotor(Quat& q, Vec3 m, const PrincipalAxes& p, double dt) {
  const Vec3& lambda = p.inverse_moment;
  const double g = 0.5 * dot(m, m);
  const double h = principal_energy(lambda, m);
  if (!(g > 0) || !std::isfinite(g) || !std::isfinite(h)) return m;
  const double big_g = std::sqrt(2 * g);
  const double g_inverse = 1 / big_g;
  const double two_h_over_g = 2 * h / big_g;
  // The body turns at |omega| = |lambda m|; sub-steps of at most kLargestTurn.
  const double rate = std::sqrt(dot(times_lambda(lambda, m), times_lambda(lambda, m)));
  const double turns = std::ceil(std::fabs(rate * dt) / kLargestTurn);
  const int sub_steps = turns < 1 ? 1 : (turns > 1e6 ? 1000000 : static_cast<int>(turns));
  const double t = dt / sub_steps;

  for (int sub = 0; sub < sub_steps; ++sub) {
    // Reference axis: the principal axis nearest to n, on n's side.
    int k = 0;
    for (int i = 1; i < 3; ++i)
      if (std::fabs(m[i]) > std::fabs(m[k])) k = i;
    Vec3 e{0, 0, 0};
    e[k] = m[k] >= 0 ? 1 : -1;

    Vec3 d1, d2, d3, d4;
    double s1, s2, s3, s4;
    motion(m, lambda, e, two_h_over_g, g_inverse, d1, s1);
    motion(plus(m, scaled(d1, t / 2)), lambda, e, two_h_over_g, g_inverse, d2, s2);
    motion(plus(m, scaled(d2, t / 2)), lambda, e, two_h_over_g, g_inverse, d3, s3);
    motion(plus(m, scaled(d3, t)), lambda, e, two_h_over_g, g_inverse, d4, s4);
    Vec3 m_end;
    for (int i = 0; i < 3; ++i) m_end[i] = m[i] + t / 6 * (d1[i] + 2 * d2[i] + 2 * d3[i] + d4[i]);
    const double psi = t / 6 * (s1 + 2 * s2 + 2 * s3 + s4);
    m_end = onto_invariants(m_end, lambda, g, h);

    // R <- R C(n) Rot(e, psi) C(n_end)^T, in principal coordinates, then in
    // the body frame.
    const Quat start = shortest_turn(e, scaled(m, g_inverse));
    const Quat end = shortest_turn(e, scaled(m_end, g_inverse));
    const double c = std::cos(0.5 * psi), s = std::sin(0.5 * psi);
    const Quat spin{c, s * e[0], s * e[1], s * e[2]};
    const Quat turn = quaternion_product(quaternion_product(start, spin), Quat{end[0], -end[1], -end[2], -end[3]});
    const Vec3 axis_body = mat3_times(p.axes, {turn[1], turn[2], turn[3]});
    q = quaternion_product(q, Quat{turn[0], axis_body[0], axis_body[1], axis_body[2]});
    m = m_end;
  }
  q = normalised(q);
  return m;
}

// One set of axes per thread, recomputed when the tensor changes (every copy
// of a run has the same one).
const PrincipalAxes& axes_of(const Mat3& inv_inertia_body) {
  thread_local Mat3 key{};
  thread_local PrincipalAxes value{};
  thread_local bool valid = false;
  if (!valid || key != inv_inertia_body) {
    value = principal_axes(inv_inertia_body);
    key = inv_inertia_body;
    valid = true;
  }
  return value;
}

// Charge arm and atoms in the space frame under the ion's new orientation.
void place_body(const RigidIon& ion) {
  const Mat3 r = rotation_matrix(ion.quat);
  ion.charge_arm = mat3_times(r, ion.charge_arm_body);
  if (ion.turn != nullptr && ion.defer_atoms) {
    *ion.turn = AtomTurn{.r = r, .pending = true, .direct = true};
    return;
  }
  turn_atoms_directly(r, ion.atoms_body, ion.atoms_space);
  if (ion.turn != nullptr) ion.turn->pending = false;
}

}  // namespace

PrincipalAxes principal_axes(const Mat3& inv_inertia_body) {
  double a[3][3];
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = 0.5 * (inv_inertia_body[i + 3 * j] + inv_inertia_body[j + 3 * i]);

  static constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int sweep = 0; sweep < 32; ++sweep) {
    bool rotated = false;
    for (const auto& pair : kPairs) {
      const int p = pair[0], q = pair[1];
      const double apq = a[p][q];
      if (apq == 0 || !std::isfinite(apq)) continue;
      if (std::fabs(apq) <= 1e-18 * (std::fabs(a[p][p]) + std::fabs(a[q][q]))) {
        a[p][q] = a[q][p] = 0;
        continue;
      }
      rotated = true;
      const double theta = (a[q][q] - a[p][p]) / (2 * apq);
      const double t = std::fabs(theta) > 1e150
                           ? 0.5 / theta
                           : (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
      const double c = 1 / std::sqrt(t * t + 1);
      const double s = t * c;
      for (int k = 0; k < 3; ++k) {
        const double akp = a[k][p], akq = a[k][q];
        a[k][p] = c * akp - s * akq;
        a[k][q] = s * akp + c * akq;
      }
      for (int k = 0; k < 3; ++k) {
        const double apk = a[p][k], aqk = a[q][k];
        a[p][k] = c * apk - s * aqk;
        a[q][k] = s * apk + c * aqk;
      }
      a[p][q] = a[q][p] = 0;
      for (int k = 0; k < 3; ++k) {
        const double vkp = v[k][p], vkq = v[k][q];
        v[k][p] = c * vkp - s * vkq;
        v[k][q] = s * vkp + c * vkq;
      }
    }
    if (!rotated) break;
  }

  PrincipalAxes result;
  for (int k = 0; k < 3; ++k) {
    result.inverse_moment[k] = a[k][k];
    for (int i = 0; i < 3; ++i) result.axes[i + 3 * k] = v[i][k];
  }
  // A proper rotation: the third axis is the cross product of the first two.
  const Vec3 third = cross(axis_column(result.axes, 0), axis_column(result.axes, 1));
  if (dot(third, axis_column(result.axes, 2)) < 0)
    for (int i = 0; i < 3; ++i) result.axes[i + 6] = -result.axes[i + 6];
  return result;
}

double rotational_energy(const Quat& quat, const Mat3& inv_inertia_body, const Vec3& ang_mom) {
  const Vec3 lb = to_body(normalised(quat), ang_mom);
  return 0.5 * dot(lb, mat3_times(inv_inertia_body, lb));
}

void torque_kick(Vec3& ang_mom, const Vec3& tau, double dt) {
  for (int i = 0; i < 3; ++i) ang_mom[i] = ang_mom[i] + tau[i] * dt;
}

void free_rotation(Quat& quat, const Vec3& ang_mom, const PrincipalAxes& p, double dt) {
  Quat q = normalised(quat);
  follow_free_rotor(q, principal_momentum(q, ang_mom, p), p, dt);
  quat = q;
}

void rotate_conserving(double E, const RigidIon& ion, double dt, double enhance) {
  const bool torque = enhance != 0.0;
  const double fx = E * kElementaryCharge;
  if (torque) torque_kick(ion.ang_mom, field_torque(ion.charge_arm, fx), dt / 2);
  free_rotation(ion.quat, ion.ang_mom, axes_of(ion.inv_inertia_body), dt);
  place_body(ion);
  if (torque) torque_kick(ion.ang_mom, field_torque(ion.charge_arm, fx), dt / 2);
  ion.ang_vel = angular_velocity(ion.quat, ion.inv_inertia_body, ion.ang_mom);
}

void rotate_conserving_half_kick(double E, const RigidIon& ion, double h, const Vec3& tau_ext, double enhance) {
  const bool torque = enhance != 0.0;
  const double fx = E * kElementaryCharge;
  Vec3 tau = tau_ext;
  if (torque) {
    const Vec3 tau_field = field_torque(ion.charge_arm, fx);
    for (int i = 0; i < 3; ++i) tau[i] = tau_field[i] + tau_ext[i];
  }
  torque_kick(ion.ang_mom, tau, h);
  free_rotation(ion.quat, ion.ang_mom, axes_of(ion.inv_inertia_body), 2 * h);
  place_body(ion);
  if (torque) torque_kick(ion.ang_mom, field_torque(ion.charge_arm, fx), h);
}

}  // namespace quorvant
