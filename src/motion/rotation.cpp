// Rigid-body rotation of the molecular ion: a half kick of the body-frame
// angular momentum, a quaternion drift, the new space-frame charge arm and
// atom positions, and the space-frame kick of the momentum.

#include "motion/rotation.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

// The small helpers below are forced inline: one step is a few hundred
// dependent floating-point operations, and calls between them would cost as
// much again.
#define QUORVANT_INLINE [[gnu::always_inline]] inline

QUORVANT_INLINE Quat conjugate(const Quat& q) { return {q[0], -q[1], -q[2], -q[3]}; }

QUORVANT_INLINE Quat pure(const Vec3& v) { return {0.0, v[0], v[1], v[2]}; }

QUORVANT_INLINE Vec3 vector_part(const Quat& q) { return {q[1], q[2], q[3]}; }

QUORVANT_INLINE Quat unit(const Quat& q) {
  const double n = scaled_norm(q.data(), 4);
  return {q[0] / n, q[1] / n, q[2] / n, q[3] / n};
}

QUORVANT_INLINE Vec3 body_frame(const Quat& q, const Vec3& v) {
  return vector_part(quaternion_product(quaternion_product(conjugate(q), pure(v)), q));
}

QUORVANT_INLINE Vec3 space_frame(const Quat& q, const Vec3& v) {
  return vector_part(quaternion_product(quaternion_product(q, pure(v)), conjugate(q)));
}

QUORVANT_INLINE Mat3 rotation_of(const Quat& q) {
  const double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
  const double diag_base = 2.0 * q0 * q0 - 1.0;
  Mat3 r;
  r[0] = 2.0 * q1 * q1 + diag_base;  // R11
  r[1] = 2.0 * (q1 * q2 + q0 * q3);  // R21
  r[2] = 2.0 * (q1 * q3 - q0 * q2);  // R31
  r[3] = 2.0 * (q1 * q2 - q0 * q3);  // R12
  r[4] = 2.0 * q2 * q2 + diag_base;  // R22
  r[5] = 2.0 * (q2 * q3 + q0 * q1);  // R32
  r[6] = 2.0 * (q1 * q3 + q0 * q2);  // R13
  r[7] = 2.0 * (q2 * q3 - q0 * q1);  // R23
  r[8] = 2.0 * q3 * q3 + diag_base;  // R33
  return r;
}

QUORVANT_INLINE Vec3 times(const Mat3& m, const Vec3& v) {
  return {(m[0] * v[0] + m[3] * v[1]) + m[6] * v[2], (m[1] * v[0] + m[4] * v[1]) + m[7] * v[2],
          (m[2] * v[0] + m[5] * v[1]) + m[8] * v[2]};
}

// The space-frame angular velocity of momentum L under an orientation that is
// already normalised.
QUORVANT_INLINE Vec3 angular_velocity_normalised(const Quat& q, const Mat3& inv_inertia_body, const Vec3& ang_mom) {
  return space_frame(q, times(inv_inertia_body, body_frame(q, ang_mom)));
}

// The body-frame half kick L_b' = L_b + (tau_b - w_b x L_b) * kick, and the
// body-frame angular velocity I^-1 L_b' that drives the drift.
// lb = L_b and wb = I^-1 L_b are given; tb is the body-frame torque.
QUORVANT_INLINE Vec3 kicked_from(const Mat3& inv_inertia_body, const Vec3& lb, const Vec3& wb, const Vec3& tb,
                                 double kick) {
  const Vec3 gyro = cross(wb, lb);
  Vec3 lb_new;
  for (int i = 0; i < 3; ++i) lb_new[i] = lb[i] + (tb[i] - gyro[i]) * kick;
  return times(inv_inertia_body, lb_new);
}

QUORVANT_INLINE Vec3 kicked_body_velocity(const Quat& q, const Mat3& inv_inertia_body, const Vec3& ang_mom,
                                          const Vec3& tau, double kick) {
  const Vec3 lb = body_frame(q, ang_mom);
  const Vec3 tb = body_frame(q, tau);
  const Vec3 wb = times(inv_inertia_body, lb);
  return kicked_from(inv_inertia_body, lb, wb, tb, kick);
}

// Atoms held in a stack buffer for the transposed product; larger ions take
// the buffer from the heap.
constexpr std::size_t kStackAtoms = 512;

// atoms_space = R * atoms_body (3 x 3 by 3 x nat). The product is formed as
// its transpose atoms_body' * R' (nat x 3 by 3 x 3): the matrix product then
// runs its inner loop over the atoms instead of over three rows, and every
// element is still the sum from zero of body(l,i) * R(j,l) in the order
// l = 1, 2, 3 (a product of two numbers does not depend on their order). Only
// which NaN a product passes on when both of its operands are NaN depends on
// their order, so a rotation matrix with a NaN takes the direct form.
void turn_atoms(const Mat3& r, const std::vector<double>& atoms_body, std::vector<double>& atoms_space) {
  const std::size_t nat = atoms_body.size() / 3;
  atoms_space.resize(3 * nat);
  bool direct = false;
  for (double v : r) direct = direct || std::isnan(v);
  if (direct) {
    const std::int64_t n = static_cast<std::int64_t>(nat);
    matrix_product(false, false, 3, n, 3, r.data(), 3, atoms_body.data(), 3, atoms_space.data(), 3);
    return;
  }
  if (nat == 0) return;

  double stack_buffer[3 * kStackAtoms];
  std::unique_ptr<double[]> heap_buffer;
  double* turned_t = stack_buffer;  // nat x 3: row i = space-frame atom i
  if (nat > kStackAtoms) {
    heap_buffer.reset(new double[3 * nat]);
    turned_t = heap_buffer.get();
  }
  // atoms_space's storage holds atoms_body' (nat x 3) until the result comes back.
  double* body_t = atoms_space.data();
  const double* body = atoms_body.data();
  for (std::size_t i = 0; i < nat; ++i) {
    body_t[i] = body[3 * i];
    body_t[i + nat] = body[3 * i + 1];
    body_t[i + 2 * nat] = body[3 * i + 2];
  }
  const Mat3 r_t = {r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]};
  const std::int64_t n = static_cast<std::int64_t>(nat);
  matrix_product(false, false, n, 3, 3, body_t, n, r_t.data(), 3, turned_t, n);
  double* space = atoms_space.data();
  for (std::size_t i = 0; i < nat; ++i) {
    space[3 * i] = turned_t[i];
    space[3 * i + 1] = turned_t[i + nat];
    space[3 * i + 2] = turned_t[i + 2 * nat];
  }
}

// Charge arm and atom coordinates in the space frame under R(q'); a
// deferring record keeps R(q') for the atoms instead.
QUORVANT_INLINE void place_body(const Quat& q_new, const RigidIon& ion) {
  const Mat3 r = rotation_of(q_new);
  ion.charge_arm = times(r, ion.charge_arm_body);
  if (ion.turn != nullptr && ion.defer_atoms) {
    *ion.turn = AtomTurn{.r = r, .pending = true, .direct = false};
    return;
  }
  turn_atoms(r, ion.atoms_body, ion.atoms_space);
  if (ion.turn != nullptr) ion.turn->pending = false;
}

#undef QUORVANT_INLINE

}  // namespace

void form_turned_atoms(AtomTurn& turn, const std::vector<double>& atoms_body, std::vector<double>& atoms_space) {
  if (!turn.pending) return;
  turn.pending = false;
  if (turn.direct) {
    turn_atoms_directly(turn.r, atoms_body, atoms_space);
    return;
  }
  turn_atoms(turn.r, atoms_body, atoms_space);
}

void turn_atoms_directly(const Mat3& r, const std::vector<double>& atoms_body, std::vector<double>& atoms_space) {
  const std::int64_t nat = static_cast<std::int64_t>(atoms_body.size() / 3);
  atoms_space.resize(atoms_body.size());
  matrix_product(false, false, 3, nat, 3, r.data(), 3, atoms_body.data(), 3, atoms_space.data(), 3);
}

Quat normalised(const Quat& q) { return unit(q); }

void place_at_orientation(const Quat& q, const RigidIon& ion) {
  ion.quat = q;
  place_body(q, ion);
}

Vec3 to_body(const Quat& q, const Vec3& v) { return body_frame(q, v); }

Vec3 to_space(const Quat& q, const Vec3& v) { return space_frame(q, v); }

Mat3 rotation_matrix(const Quat& q) { return rotation_of(q); }

Vec3 mat3_times(const Mat3& m, const Vec3& v) { return times(m, v); }

Vec3 angular_velocity(const Quat& stored_quat, const Mat3& inv_inertia_body, const Vec3& ang_mom) {
  return angular_velocity_normalised(unit(stored_quat), inv_inertia_body, ang_mom);
}

BodyMomentum body_momentum(const Quat& stored_quat, const Mat3& inv_inertia_body, const Vec3& ang_mom) {
  BodyMomentum m;
  m.stored_quat = stored_quat;
  m.ang_mom = ang_mom;
  m.inv_inertia_body = &inv_inertia_body;
  m.q = unit(stored_quat);
  m.lb = body_frame(m.q, ang_mom);
  m.wb = times(inv_inertia_body, m.lb);
  return m;
}

Vec3 angular_velocity(const BodyMomentum& m) { return space_frame(m.q, m.wb); }

void rotate_under_field(double E, const RigidIon& ion, double dt, double enhance) {
  const Quat q = unit(ion.quat);

  Vec3 tau = {0.0, 0.0, 0.0};
  if (enhance != 0.0) {
    ion.ang_vel = {E * kElementaryCharge, 0.0, 0.0};  // holds the field force until the new velocity is known
    tau = field_torque(ion.charge_arm, ion.ang_vel[0]);
  }

  const Vec3 wb = kicked_body_velocity(q, ion.inv_inertia_body, ion.ang_mom, tau, dt / 2.0);

  const Quat turn = quaternion_product(q, pure(wb));
  Quat q_new;
  for (int i = 0; i < 4; ++i) q_new[i] = q[i] + turn[i] * 0.5 * dt;
  q_new = unit(q_new);

  place_body(q_new, ion);

  Vec3& ang_mom = ion.ang_mom;
  for (int i = 0; i < 3; ++i) ang_mom[i] = ang_mom[i] + tau[i] * dt / 2.0 + tau[i] * dt / 2.0;

  ion.ang_vel = angular_velocity_normalised(q_new, ion.inv_inertia_body, ang_mom);
  ion.quat = q_new;
}

void rotate_hard_sphere_step(double E, const RigidIon& ion, double enhance) {
  rotate_under_field(E, ion, kHardSphereStep, enhance);
}

namespace {

// rotate_with_half_kick from q = the normalised quat, lb = to_body(q, L) and
// wb0 = I^-1 lb.
void half_kick_turn(const Quat& q, const Vec3& lb, const Vec3& wb0, double E, const RigidIon& ion, double h,
                    const Vec3& tau_ext, double enhance) {
  Vec3 tau_field = {0.0, 0.0, 0.0};
  if (enhance != 0.0) tau_field = field_torque(ion.charge_arm, E * kElementaryCharge);
  Vec3 tau;
  for (int i = 0; i < 3; ++i) tau[i] = tau_field[i] + tau_ext[i];

  const Vec3 wb = kicked_from(ion.inv_inertia_body, lb, wb0, body_frame(q, tau), h);

  const Quat turn = quaternion_product(q, pure(wb));
  Quat q_new;
  for (int i = 0; i < 4; ++i) q_new[i] = q[i] + turn[i] * 0.5 * 2.0 * h;
  q_new = unit(q_new);

  place_body(q_new, ion);

  Vec3& ang_mom = ion.ang_mom;
  for (int i = 0; i < 3; ++i) ang_mom[i] = ang_mom[i] + tau[i] * h;

  ion.quat = q_new;
}

bool same_bits(const double* a, const double* b, std::size_t n) { return std::memcmp(a, b, n * sizeof(double)) == 0; }

}  // namespace

void rotate_with_half_kick(double E, const RigidIon& ion, double h, const Vec3& tau_ext, double enhance) {
  const Quat q = unit(ion.quat);
  const Vec3 lb = body_frame(q, ion.ang_mom);
  const Vec3 wb = times(ion.inv_inertia_body, lb);
  half_kick_turn(q, lb, wb, E, ion, h, tau_ext, enhance);
}

void rotate_with_half_kick(double E, const RigidIon& ion, double h, const Vec3& tau_ext, double enhance,
                           const BodyMomentum& known) {
  if (known.inv_inertia_body == &ion.inv_inertia_body && same_bits(known.stored_quat.data(), ion.quat.data(), 4) &&
      same_bits(known.ang_mom.data(), ion.ang_mom.data(), 3)) {
    half_kick_turn(known.q, known.lb, known.wb, E, ion, h, tau_ext, enhance);
    return;
  }
  rotate_with_half_kick(E, ion, h, tau_ext, enhance);
}

}  // namespace quorvant
