// Rigid-body rotation of the molecular ion: a half kick of the body-frame
// angular momentum, a quaternion drift, the new space-frame charge arm and
// atom positions, and the space-frame kick of the momentum.

#include "quorvant/rotation.hpp"

#include "quorvant/numerics.hpp"

namespace quorvant {
namespace {

constexpr double kElementaryCharge = 1.602e-19;

// Hamilton product a (x) b, scalar part first.
Quat product(const Quat& a, const Quat& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
          a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
          a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

Quat conjugate(const Quat& q) { return {q[0], -q[1], -q[2], -q[3]}; }

Quat pure(const Vec3& v) { return {0.0, v[0], v[1], v[2]}; }

Vec3 vector_part(const Quat& q) { return {q[1], q[2], q[3]}; }

// The space-frame angular velocity of momentum L under an orientation that is
// already normalised.
Vec3 angular_velocity_normalised(const Quat& q, const Mat3& inv_inertia_body, const Vec3& ang_mom) {
  return to_space(q, mat3_times(inv_inertia_body, to_body(q, ang_mom)));
}

// The field's torque on one elementary charge at the end of the arm, the
// zero products kept as they stand. F is the field force (F_x, 0, 0).
Vec3 field_torque(const Vec3& a, double fx) {
  return {a[1] * 0.0 - a[2] * 0.0, a[2] * fx - a[0] * 0.0, a[0] * 0.0 - fx * a[1]};
}

// The body-frame half kick L_b' = L_b + (tau_b - w_b x L_b) * kick, and the
// body-frame angular velocity I^-1 L_b' that drives the drift.
Vec3 kicked_body_velocity(const Quat& q, const Mat3& inv_inertia_body, const Vec3& ang_mom, const Vec3& tau,
                          double kick) {
  const Vec3 lb = to_body(q, ang_mom);
  const Vec3 tb = to_body(q, tau);
  const Vec3 wb = mat3_times(inv_inertia_body, lb);
  const Vec3 gyro = cross(wb, lb);
  Vec3 lb_new;
  for (int i = 0; i < 3; ++i) lb_new[i] = lb[i] + (tb[i] - gyro[i]) * kick;
  return mat3_times(inv_inertia_body, lb_new);
}

// Charge arm and atom coordinates in the space frame under R(q').
void place_body(const Quat& q_new, const Vec3& charge_arm_body, const std::vector<double>& atoms_body,
                Vec3& charge_arm, std::vector<double>& atoms_space) {
  const Mat3 r = rotation_matrix(q_new);
  charge_arm = mat3_times(r, charge_arm_body);
  const std::int64_t nat = static_cast<std::int64_t>(atoms_body.size() / 3);
  atoms_space.resize(static_cast<std::size_t>(3 * nat));
  matrix_product(false, false, 3, nat, 3, r.data(), 3, atoms_body.data(), 3, atoms_space.data(), 3);
}

}  // namespace

Quat normalised(const Quat& q) {
  const double n = scaled_norm(q.data(), 4);
  return {q[0] / n, q[1] / n, q[2] / n, q[3] / n};
}

Vec3 to_body(const Quat& q, const Vec3& v) { return vector_part(product(product(conjugate(q), pure(v)), q)); }

Vec3 to_space(const Quat& q, const Vec3& v) { return vector_part(product(product(q, pure(v)), conjugate(q))); }

Mat3 rotation_matrix(const Quat& q) {
  const double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
  const double diag_base = 2.0 * q0 * q0 - 1.0;
  Mat3 r;
  r[0] = 2.0 * q1 * q1 + diag_base;    // R11
  r[1] = 2.0 * (q1 * q2 + q0 * q3);    // R21
  r[2] = 2.0 * (q1 * q3 - q0 * q2);    // R31
  r[3] = 2.0 * (q1 * q2 - q0 * q3);    // R12
  r[4] = 2.0 * q2 * q2 + diag_base;    // R22
  r[5] = 2.0 * (q2 * q3 + q0 * q1);    // R32
  r[6] = 2.0 * (q1 * q3 + q0 * q2);    // R13
  r[7] = 2.0 * (q2 * q3 - q0 * q1);    // R23
  r[8] = 2.0 * q3 * q3 + diag_base;    // R33
  return r;
}

Vec3 mat3_times(const Mat3& m, const Vec3& v) {
  return {(m[0] * v[0] + m[3] * v[1]) + m[6] * v[2], (m[1] * v[0] + m[4] * v[1]) + m[7] * v[2],
          (m[2] * v[0] + m[5] * v[1]) + m[8] * v[2]};
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 angular_velocity(const Quat& stored_quat, const Mat3& inv_inertia_body, const Vec3& ang_mom) {
  return angular_velocity_normalised(normalised(stored_quat), inv_inertia_body, ang_mom);
}

void Rotating(double E, Vec3& charge_arm, Vec3& ang_vel, std::vector<double>& atoms_space, double dt,
              Vec3& ang_mom, const Vec3& charge_arm_body, Quat& quat, const Mat3& inv_inertia_body,
              const std::vector<double>& atoms_body, double enhance) {
  const Quat q = normalised(quat);

  Vec3 tau = {0.0, 0.0, 0.0};
  if (enhance != 0.0) {
    ang_vel = {E * kElementaryCharge, 0.0, 0.0};  // holds the field force until the new velocity is known
    tau = field_torque(charge_arm, ang_vel[0]);
  }

  const Vec3 wb = kicked_body_velocity(q, inv_inertia_body, ang_mom, tau, dt / 2.0);

  const Quat turn = product(q, pure(wb));
  Quat q_new;
  for (int i = 0; i < 4; ++i) q_new[i] = q[i] + turn[i] * 0.5 * dt;
  q_new = normalised(q_new);

  place_body(q_new, charge_arm_body, atoms_body, charge_arm, atoms_space);

  for (int i = 0; i < 3; ++i) ang_mom[i] = ang_mom[i] + tau[i] * dt / 2.0 + tau[i] * dt / 2.0;

  ang_vel = angular_velocity_normalised(q_new, inv_inertia_body, ang_mom);
  quat = q_new;
}

void Rotating_fixed_step(double E, Vec3& charge_arm, Vec3& ang_vel, std::vector<double>& atoms_space,
                         Vec3& ang_mom, const Vec3& charge_arm_body, Quat& quat, const Mat3& inv_inertia_body,
                         const std::vector<double>& atoms_body, double enhance) {
  // 1e-14 / 2 is exactly the half step 5e-15.
  Rotating(E, charge_arm, ang_vel, atoms_space, 1e-14, ang_mom, charge_arm_body, quat, inv_inertia_body,
           atoms_body, enhance);
}

void Rotatingt(double E, Vec3& charge_arm, std::vector<double>& atoms_space, double h, Vec3& ang_mom,
               const Vec3& charge_arm_body, Quat& quat, const Mat3& inv_inertia_body,
               const std::vector<double>& atoms_body, const Vec3& tau_ext, double enhance) {
  const Quat q = normalised(quat);

  Vec3 tau_field = {0.0, 0.0, 0.0};
  if (enhance != 0.0) tau_field = field_torque(charge_arm, E * kElementaryCharge);
  Vec3 tau;
  for (int i = 0; i < 3; ++i) tau[i] = tau_field[i] + tau_ext[i];

  const Vec3 wb = kicked_body_velocity(q, inv_inertia_body, ang_mom, tau, h);

  const Quat turn = product(q, pure(wb));
  Quat q_new;
  for (int i = 0; i < 4; ++i) q_new[i] = q[i] + turn[i] * 0.5 * 2.0 * h;
  q_new = normalised(q_new);

  place_body(q_new, charge_arm_body, atoms_body, charge_arm, atoms_space);

  for (int i = 0; i < 3; ++i) ang_mom[i] = ang_mom[i] + tau[i] * h;

  quat = q_new;
}

}  // namespace quorvant
