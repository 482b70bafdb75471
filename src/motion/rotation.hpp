#pragma once
// Rigid-body rotation of the molecular ion: quaternion orientation, space-frame
// angular momentum, body-frame inverse inertia tensor, field torque on the
// charge arm.

#include <vector>

#include "motion/rigid_ion.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

// Quaternion helpers (q normalised by the caller as the rules require).
Quat normalised(const Quat& q);                 // each component divided by the scaled norm
Vec3 to_body(const Quat& q, const Vec3& v);     // q* (0,v) q, vector part
Vec3 to_space(const Quat& q, const Vec3& v);    // q (0,v) q*, vector part
Mat3 rotation_matrix(const Quat& q);            // body-to-space R(q), column-major
Vec3 mat3_times(const Mat3& m, const Vec3& v);  // (M(:,1) v1 + M(:,2) v2) + M(:,3) v3
// The small vector and quaternion helpers below are forced inline: their
// callers run them per atom and per step, and a call would pass the
// operands through memory.
// a x b.
[[gnu::always_inline]] inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// (a1 b1 + a2 b2) + a3 b3.
[[gnu::always_inline]] inline double dot(const Vec3& a, const Vec3& b) {
  return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
}

// Hamilton product a (x) b, scalar part first.
[[gnu::always_inline]] inline Quat quaternion_product(const Quat& a, const Quat& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

// The field's torque on one elementary charge at the end of the arm a, the
// zero products kept as they stand. The field force is (fx, 0, 0).
[[gnu::always_inline]] inline Vec3 field_torque(const Vec3& a, double fx) {
  return {a[1] * 0.0 - a[2] * 0.0, a[2] * fx - a[0] * 0.0, a[0] * 0.0 - fx * a[1]};
}

// Space-frame angular velocity from the momentum: to_space(I^-1 to_body(L))
// with the stored quaternion (normalised on reading).
Vec3 angular_velocity(const Quat& stored_quat, const Mat3& inv_inertia_body, const Vec3& ang_mom);

// The momentum in the body frame under a stored orientation: q = the
// normalised quaternion, lb = to_body(q, L), wb = I^-1 lb, with the inputs
// they came from. The angular velocity is to_space(q, wb); a turn of the
// trajectory method starts from the same three values, so one formed for the
// angular velocity serves the next turn while quat and L stay as they were.
struct BodyMomentum {
  Quat stored_quat{};
  Vec3 ang_mom{};
  const Mat3* inv_inertia_body = nullptr;
  Quat q{};
  Vec3 lb{};
  Vec3 wb{};
};
BodyMomentum body_momentum(const Quat& stored_quat, const Mat3& inv_inertia_body, const Vec3& ang_mom);
// Equals angular_velocity(stored_quat, inv_inertia_body, ang_mom) of m's inputs.
Vec3 angular_velocity(const BodyMomentum& m);

// Applies a pending turn to the atoms (atoms_space = R * atoms_body, in the
// form the step that recorded it would have used) and clears it; nothing when
// none is pending.
void form_turned_atoms(AtomTurn& turn, const std::vector<double>& atoms_body, std::vector<double>& atoms_space);
// atoms_space = R * atoms_body as one 3 x 3 by 3 x nat product.
void turn_atoms_directly(const Mat3& r, const std::vector<double>& atoms_body, std::vector<double>& atoms_space);
// Sets the orientation to the normalised q and turns the charge arm and the
// atoms to it; the angular momentum and velocity are left alone.
void place_at_orientation(const Quat& q, const RigidIon& ion);

// The steps below turn the ion by the record's fields: they read quat,
// ang_mom, charge_arm and the body-frame fields, and write quat, ang_mom,
// charge_arm and atoms_space (or, for a deferring record, its pending turn).

// Advances orientation and angular momentum by dt under the field torque;
// writes ang_vel too.
void rotate_under_field(double E, const RigidIon& ion, double dt, double enhance);

// rotate_under_field with the hard-sphere model's fixed step of 1e-14 s (half step 5e-15).
void rotate_hard_sphere_step(double E, const RigidIon& ion, double enhance);

// The trajectory method's twin: turns by 2h, gives L only the first half kick
// (field torque + tau_ext) * h; leaves the angular velocity alone.
void rotate_with_half_kick(double E, const RigidIon& ion, double h, const Vec3& tau_ext, double enhance);
// The same, starting from `known` when it was formed from this very quat, L
// (bit for bit) and inverse inertia tensor; otherwise exactly the above.
void rotate_with_half_kick(double E, const RigidIon& ion, double h, const Vec3& tau_ext, double enhance,
                           const BodyMomentum& known);

}  // namespace quorvant
