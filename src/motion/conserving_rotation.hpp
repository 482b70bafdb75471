#pragma once
// The energy-conserving rotation of the molecular ion (the opt-in scheme;
// docs/rotation.md). The free rotor is followed along its true motion, with
// its energy and its space-frame angular momentum kept to rounding at any
// step length; torques change the space-frame angular momentum by kicks
// L += tau * dt before and after it (kick, free rotation, kick).
//
// The two step functions take the same arguments as the written scheme's
// steps in motion/rotation.hpp and write the same fields of the ion's record,
// so a caller picks one or the other by the copy's rotation scheme.

#include "motion/rigid_ion.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

// The principal axes of a body-frame inverse inertia tensor: inverse moments
// and the body-frame unit axes (columns of a proper rotation matrix).
struct PrincipalAxes {
  Vec3 inverse_moment{};  // eigenvalues of I^-1, 1/(kg m^2)
  Mat3 axes{};            // column k: body-frame direction of principal axis k
};

// Eigen-decomposition of the symmetric part of inv_inertia_body (Jacobi
// rotations). A diagonal tensor gives the unit axes exactly.
PrincipalAxes principal_axes(const Mat3& inv_inertia_body);

// The free rotor's energy 0.5 L_b . I^-1 L_b with L_b = to_body(quat, ang_mom).
double rotational_energy(const Quat& quat, const Mat3& inv_inertia_body, const Vec3& ang_mom);

// Kick: ang_mom += tau * dt, componentwise.
void torque_kick(Vec3& ang_mom, const Vec3& tau, double dt);

// Turns the orientation as the free rotor with space-frame angular momentum
// ang_mom turns in time dt. The quaternion is normalised on reading and on
// writing; ang_mom is not changed.
void free_rotation(Quat& quat, const Vec3& ang_mom, const PrincipalAxes& axes, double dt);

// Counterpart of rotate_under_field: field-torque kick by dt/2 at the old orientation,
// free rotation by dt, field-torque kick by dt/2 at the new orientation.
// Writes charge_arm, ang_vel, atoms_space, ang_mom and quat.
void rotate_conserving(double E, const RigidIon& ion, double dt, double enhance);

// Counterpart of rotate_with_half_kick (h is half the caller's step): kick by
// (field torque + tau_ext) * h at the old orientation, free rotation by 2h,
// then the field torque's second kick by h at the new orientation. The
// caller gives the second kick of its own torque tau_ext, as with rotate_with_half_kick.
// Leaves ang_vel alone.
void rotate_conserving_half_kick(double E, const RigidIon& ion, double h, const Vec3& tau_ext, double enhance);

}  // namespace quorvant
