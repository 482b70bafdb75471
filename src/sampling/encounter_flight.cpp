// An encounter of the ion with one gas molecule from the interaction sphere
// back out of it.

#include "sampling/encounter_flight.hpp"

#include <algorithm>
#include <cmath>

#include "collision/torque.hpp"
#include "motion/conserving_rotation.hpp"
#include "motion/encounters.hpp"
#include "motion/rotation.hpp"
#include "numerics/matrix_product.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

struct Bodies {
  Vec3 x_ion{}, v_ion{}, a_ion{}, a_ion_prev{};
  Vec3 x_p{}, v_p{}, a_p{}, a_p_prev{};
};

// The atoms' space-frame offsets for an orientation.
void orient_atoms(const SampledIon& ion, const Quat& quat, std::vector<double>& atoms_space) {
  const Mat3 r = rotation_matrix(normalised(quat));
  atoms_space.resize(ion.atoms_body.size());
  const std::int64_t nat = ion.nat();
  matrix_product(false, false, 3, nat, 3, r.data(), 3, ion.atoms_body.data(), 3, atoms_space.data(), 3);
}

// The cut-off field with the molecule taken into the body frame: the forces
// and the torque are turned back, the atoms are never turned.
void evaluate_in_body_frame(const SampledIon& ion, EncounterScratch& s, const Quat& quat, const Vec3& x_ion,
                            const Vec3& x_p) {
  const Mat3 r = rotation_matrix(normalised(quat));
  const Mat3 r_t = {r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]};
  const Vec3 y = mat3_times(r_t, Vec3{x_p[0] - x_ion[0], x_p[1] - x_ion[1], x_p[2] - x_ion[2]});
  BodyFrameForces body;
  cutoff_forces_in_body_frame(ion.cutoff, ion.atoms_body, y, ion.charge_value, ion.gas, ion.gas.mass, body, s.work);
  s.forces.F_lj = mat3_times(r, body.F_lj);
  s.forces.a_dip = mat3_times(r, body.a_dip);
  s.torque = mat3_times(r, body.tau);
  s.nearest = body.nearest;
}

void evaluate(const SampledIon& ion, EncounterScratch& s, const Quat& quat, const Vec3& x_ion, const Vec3& x_p) {
  if (ion.cutoff.active()) {
    evaluate_in_body_frame(ion, s, quat, x_ion, x_p);
    return;
  }
  const std::size_t nat = static_cast<std::size_t>(ion.nat());
  s.positions.resize(3 * nat);
  for (std::size_t j = 0; j < nat; ++j)
    for (std::size_t c = 0; c < 3; ++c) s.positions[3 * j + c] = s.atoms_space[3 * j + c] + x_ion[c];
  const ArrayView ones{ion.atom_ones.data(), 1, static_cast<std::int64_t>(ion.atom_ones.size())};
  evaluate_force_field(s.positions, x_p, ones, ion.charge_value, ion.gas, s.forces, s.work);
}

Vec3 partner_acceleration(const SampledIon& ion, const ForceTerms& ft) {
  Vec3 a;
  for (int c = 0; c < 3; ++c) a[c] = ft.F_lj[c] / ion.gas.mass + ft.a_dip[c];
  return a;
}

// The reaction on the ion's centre of mass, as the trajectory method forms
// it (the Lennard-Jones and the dipole quotients apart), without a field.
Vec3 ion_acceleration(const SampledIon& ion, const ForceTerms& ft) {
  Vec3 a;
  for (int c = 0; c < 3; ++c) a[c] = 0.0 - (ft.F_lj[c] / ion.ion_mass + (ion.gas.mass * ft.a_dip[c]) / ion.ion_mass);
  return a;
}

double squared_distance(const Vec3& a, const Vec3& b) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  return (dx * dx + dy * dy) + dz * dz;
}

double encounter_energy(const SampledIon& ion, const Vec3& g, const Quat& quat, const Vec3& ang_mom) {
  const double g2 = (g[0] * g[0] + g[1] * g[1]) + g[2] * g[2];
  const double rotation = ion.rotates ? rotational_energy(quat, ion.inv_inertia_body, ang_mom) : 0.0;
  return (ion.reduced_mass * g2) / 2 + rotation;
}

// The deflection and the energies once the molecule is outside.
void finish(EncounterOutcome& out, const SampledIon& ion, const Vec3& g_in, const Vec3& g_out, const Quat& quat,
            const Vec3& ang_mom) {
  out.end = EncounterEnd::left_sphere;
  out.energy_out = encounter_energy(ion, g_out, quat, ang_mom);
  const double speed_in = scaled_norm3(g_in.data());
  const double speed_out = scaled_norm3(g_out.data());
  out.speed_ratio = speed_out / speed_in;
  out.one_minus_cos = 0;
  if (!(speed_in > 0 && speed_out > 0)) return;
  const double d = (g_in[0] * g_out[0] + g_in[1] * g_out[1]) + g_in[2] * g_out[2];
  out.one_minus_cos = std::clamp(1 - (d / speed_in) / speed_out, 0.0, 2.0);
}

// The ion's turn by one step under the latest torque (first half kick).
void turn(const SampledIon& ion, const RigidIon& rigid, double h, const Vec3& tau, const BodyMomentum& momentum) {
  if (!ion.rotates) return;
  if (ion.rotation == RotationScheme::conserving)
    rotate_conserving_half_kick(0.0, rigid, h, tau, ion.enhance);
  else
    rotate_with_half_kick(0.0, rigid, h, tau, ion.enhance, momentum);
}

// The torque on the ion of the last evaluation's forces.
Vec3 torque_of(const SampledIon& ion, EncounterScratch& s) {
  if (ion.cutoff.active()) return s.torque;
  return gas_torque(s.forces.lj_atom, s.forces.dip_atom, ion.gas.mass, s.no_join, s.no_join, s.atoms_space,
                    s.torque_terms);
}

// The distance from the molecule to the nearest atom at the last
// evaluation, from its inverse square distances (the cut-off field gives a
// bound below it).
double nearest_atom(const SampledIon& ion, const EncounterScratch& s) {
  if (ion.cutoff.active()) return s.nearest;
  double most = 0;
  for (const double v : s.work.s) most = std::max(most, v);
  return 1 / std::sqrt(most);
}

// The adaptive step. Three bounds, the smallest holds: neither the relative
// speed nor the relative acceleration alone may carry the molecule more than
// kStepShare of its distance to the nearest atom; and the step's share of
// the local stiffness, dt^2 |da| / |dx| over the last step, is at most
// kStiffnessShare (on a repulsive wall this asks for less than the study's
// step, which then holds; far out, where the forces are weak, it allows long
// steps). The step grows at most twofold from one to the next and stays
// within [step, kLongestStep * step].
double adaptive_step(const SampledIon& ion, const EncounterScratch& s, const Bodies& b, double stiffness,
                     double last_step) {
  const double reach = kStepShare * nearest_atom(ion, s);
  const Vec3 g = relative_velocity(b.v_p, b.v_ion);
  const Vec3 a = relative_velocity(b.a_p, b.a_ion);
  const double by_speed = reach / scaled_norm3(g.data());
  const double by_push = std::sqrt((2 * reach) / scaled_norm3(a.data()));
  const double by_stiffness = std::sqrt(kStiffnessShare / stiffness);
  const double dt = std::min(std::min(by_speed, by_push), std::min(by_stiffness, 2 * last_step));
  return std::isnan(dt) ? ion.step : std::clamp(dt, ion.step, kLongestStep * ion.step);
}

}  // namespace

TurningIon start_turning_ion(const SampledIon& ion, const EncounterStart& start, EncounterScratch& scratch) {
  TurningIon t;
  t.quat = start.orientation;
  t.ang_mom = start.ang_mom;
  t.ang_vel = angular_velocity(t.quat, ion.inv_inertia_body, t.ang_mom);
  // The cut-off field reads the atoms in the body frame: the turns leave
  // them unturned.
  if (!ion.cutoff.active()) orient_atoms(ion, t.quat, scratch.atoms_space);
  return t;
}

RigidIon rigid_record(TurningIon& t, const SampledIon& ion, EncounterScratch& scratch) {
  return RigidIon{.quat = t.quat,
                  .ang_mom = t.ang_mom,
                  .ang_vel = t.ang_vel,
                  .charge_arm = t.charge_arm,
                  .charge_arm_body = ion.charge_arm_body,
                  .inv_inertia_body = ion.inv_inertia_body,
                  .atoms_space = scratch.atoms_space,
                  .atoms_body = ion.atoms_body,
                  .turn = &t.turn,
                  .defer_atoms = ion.cutoff.active()};
}

EncounterOutcome fly_encounter(const SampledIon& ion, const EncounterStart& start, EncounterScratch& s) {
  if (ion.gas_model != GasModel::one_site) return fly_two_site_encounter(ion, start, s);
  const std::size_t nat = static_cast<std::size_t>(ion.nat());
  const double R = ion.radius;
  const double D2 = R * R;
  const double dt = ion.step;
  const double h = dt / 2;

  // The ion's own record: orientation and angular momentum as drawn.
  TurningIon turning = start_turning_ion(ion, start, s);
  Quat& quat = turning.quat;
  Vec3& ang_mom = turning.ang_mom;
  const RigidIon rigid = rigid_record(turning, ion, s);
  s.no_join.assign(3 * nat, 0.0);

  // Entry on the sphere: approach along +x, offset b in the y-z plane.
  Bodies b;
  const double along = std::sqrt(D2 - start.impact * start.impact);
  b.x_p = Vec3{-along, start.impact * std::cos(start.azimuth), start.impact * std::sin(start.azimuth)};
  b.v_p = Vec3{start.speed, 0, 0};
  const Vec3 g_in = relative_velocity(b.v_p, b.v_ion);
  const Vec3 v_entry = b.v_p;

  evaluate(ion, s, quat, b.x_ion, b.x_p);
  b.a_p = partner_acceleration(ion, s.forces);
  b.a_p_prev = b.a_p;
  b.a_ion = ion_acceleration(ion, s.forces);
  b.a_ion_prev = b.a_ion;
  Vec3 tau = torque_of(ion, s);

  EncounterOutcome out;
  out.energy_in = encounter_energy(ion, g_in, quat, ang_mom);
  BodyMomentum momentum;
  if (ion.steps == EncounterSteps::adaptive) {
    double t = 0;
    double stiffness = 0;  // |da| / |dx| of the last step; none before the first
    double dt_a = dt;
    for (;;) {
      ++out.steps;
      dt_a = adaptive_step(ion, s, b, stiffness, dt_a);
      const Vec3 x_rel = relative_velocity(b.x_p, b.x_ion);
      const Vec3 a_rel = relative_velocity(b.a_p, b.a_ion);
      const double h_a = dt_a / 2;
      turn(ion, rigid, h_a, tau, momentum);
      for (int c = 0; c < 3; ++c) {
        b.v_ion[c] = b.v_ion[c] + (b.a_ion[c] * dt_a) * 0.5;
        b.x_ion[c] = b.x_ion[c] + b.v_ion[c] * dt_a;
        b.v_p[c] = b.v_p[c] + (b.a_p[c] * dt_a) * 0.5;
        b.x_p[c] = b.x_p[c] + b.v_p[c] * dt_a;
      }
      evaluate(ion, s, quat, b.x_ion, b.x_p);
      b.a_ion = ion_acceleration(ion, s.forces);
      b.a_p = partner_acceleration(ion, s.forces);
      for (int c = 0; c < 3; ++c) {
        b.v_ion[c] = b.v_ion[c] + (b.a_ion[c] * dt_a) * 0.5;
        b.v_p[c] = b.v_p[c] + (b.a_p[c] * dt_a) * 0.5;
      }
      const Vec3 moved = relative_velocity(relative_velocity(b.x_p, b.x_ion), x_rel);
      const Vec3 changed = relative_velocity(relative_velocity(b.a_p, b.a_ion), a_rel);
      stiffness = scaled_norm3(changed.data()) / scaled_norm3(moved.data());
      tau = torque_of(ion, s);
      if (ion.rotates) {
        for (int c = 0; c < 3; ++c) ang_mom[c] = ang_mom[c] + tau[c] * h_a;
        if (ion.rotation == RotationScheme::written) momentum = body_momentum(quat, ion.inv_inertia_body, ang_mom);
      }
      const double dp2 = squared_distance(b.x_p, b.x_ion);
      if (dp2 >= D2) {
        finish(out, ion, g_in, two_body_exit(g_in, v_entry, b.v_p, ion.gas.mass, ion.ion_mass), quat, ang_mom);
        return out;
      }
      if (t + dt_a >= ion.time_budget || !std::isfinite(dp2)) {
        out.end = EncounterEnd::budget_spent;
        return out;
      }
      t = t + dt_a;
    }
  }

  bool verlet_start = true;
  double t = 0;
  for (;;) {
    ++out.steps;
    turn(ion, rigid, h, tau, momentum);

    if (verlet_start) {
      const Vec3 a = ion_acceleration(ion, s.forces);
      for (int c = 0; c < 3; ++c) {
        b.v_ion[c] = b.v_ion[c] + (a[c] * dt) * 0.5;
        b.x_ion[c] = b.x_ion[c] + b.v_ion[c] * dt;
      }
      const Vec3 ap = partner_acceleration(ion, s.forces);
      for (int c = 0; c < 3; ++c) {
        b.v_p[c] = b.v_p[c] + (ap[c] * dt) * 0.5;
        b.x_p[c] = b.x_p[c] + b.v_p[c] * dt;
      }
    } else {
      const double dt2_6 = (dt * dt) / 6.0;
      for (int c = 0; c < 3; ++c) {
        b.x_ion[c] = (b.x_ion[c] + b.v_ion[c] * dt) + (4.0 * b.a_ion[c] - b.a_ion_prev[c]) * dt2_6;
        b.x_p[c] = (b.x_p[c] + b.v_p[c] * dt) + (4.0 * b.a_p[c] - b.a_p_prev[c]) * dt2_6;
      }
    }
    const double dp2 = squared_distance(b.x_p, b.x_ion);

    evaluate(ion, s, quat, b.x_ion, b.x_p);
    const Vec3 a_new = ion_acceleration(ion, s.forces);
    if (verlet_start) {
      for (int c = 0; c < 3; ++c) b.v_ion[c] = b.v_ion[c] + (a_new[c] * dt) * 0.5;
      b.a_ion = a_new;
      b.a_p = partner_acceleration(ion, s.forces);
    } else {
      for (int c = 0; c < 3; ++c)
        b.v_ion[c] = b.v_ion[c] + (((8.0 * b.a_ion[c] + 5.0 * a_new[c]) - b.a_ion_prev[c]) * dt) / 12.0;
    }
    tau = torque_of(ion, s);

    // The molecule is taken as it is found outside, with the velocity of
    // that check, as the box's encounters take it.
    if (dp2 >= D2) {
      finish(out, ion, g_in, two_body_exit(g_in, v_entry, b.v_p, ion.gas.mass, ion.ion_mass), quat, ang_mom);
      return out;
    }
    if (t + dt >= ion.time_budget || !std::isfinite(dp2)) {
      out.end = EncounterEnd::budget_spent;
      return out;
    }

    if (!verlet_start) {
      const Vec3 ap_new = partner_acceleration(ion, s.forces);
      for (int c = 0; c < 3; ++c)
        b.v_p[c] = b.v_p[c] + (((8.0 * b.a_p[c] + 5.0 * ap_new[c]) - b.a_p_prev[c]) * dt) / 12.0;
      b.a_p_prev = b.a_p;
      b.a_p = ap_new;
      b.a_ion_prev = b.a_ion;
      b.a_ion = a_new;
    } else {
      for (int c = 0; c < 3; ++c) b.v_p[c] = b.v_p[c] + (b.a_p[c] * dt) * 0.5;
      verlet_start = false;
    }
    for (int c = 0; c < 3; ++c) ang_mom[c] = ang_mom[c] + tau[c] * h;
    if (ion.rotation == RotationScheme::written) momentum = body_momentum(quat, ion.inv_inertia_body, ang_mom);
    t = t + dt;
  }
}

}  // namespace quorvant
