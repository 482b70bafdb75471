// An encounter of the ion with a two-site nitrogen molecule: both bodies
// translate and rotate, the molecule as a rigid linear rotor, in
// velocity-Verlet steps (kick, drift and free rotation, kick).

#include <algorithm>
#include <cmath>

#include "motion/conserving_rotation.hpp"
#include "motion/encounters.hpp"
#include "motion/rotation.hpp"
#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"
#include "sampling/encounter_flight.hpp"

namespace quorvant {
namespace {

constexpr double kEnergyShare = 1e-5;

Vec3 scaled(const Vec3& v, double s) { return {v[0] * s, v[1] * s, v[2] * s}; }
Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The bond axis n turned as the free linear rotor with angular momentum L
// (perpendicular to n) turns in time dt: about L at |L| / I.
Vec3 turn_rotor(const Vec3& n, const Vec3& L, double moment, double dt) {
  const double size = scaled_norm3(L.data());
  if (!(size > 0)) return n;
  const Vec3 k = scaled(L, 1 / size);
  const double angle = (size / moment) * dt;
  const double c = std::cos(angle), s = std::sin(angle);
  const Vec3 kn = cross(k, n);
  const double along = dot(k, n);
  Vec3 out;
  for (int i = 0; i < 3; ++i) out[i] = (n[i] * c + kn[i] * s) + k[i] * (along * (1 - c));
  // Against the drift of rounding: unit length, and L's component along it removed by the caller's kicks.
  return scaled(out, 1 / scaled_norm3(out.data()));
}

double energy(const SampledIon& ion, const Vec3& g, const Quat& quat, const Vec3& ang_mom, const Vec3& gas_ang_mom,
              double potential) {
  const double rotation = ion.rotates ? rotational_energy(quat, ion.inv_inertia_body, ang_mom) : 0.0;
  return ((ion.reduced_mass * dot(g, g)) / 2 + rotation) + (dot(gas_ang_mom, gas_ang_mom) / (2 * ion.gas_moment)) +
         potential;
}

}  // namespace

EncounterOutcome fly_two_site_encounter(const SampledIon& ion, const EncounterStart& start, EncounterScratch& s) {
  const double R = ion.radius;
  const double D2 = R * R;
  const double m = ion.gas.mass, M = ion.ion_mass;

  TurningIon turning = start_turning_ion(ion, start, s);
  Quat& quat = turning.quat;
  Vec3& ang_mom = turning.ang_mom;
  const RigidIon rigid = rigid_record(turning, ion, s);

  Vec3 x_ion{}, v_ion{};
  const double along = std::sqrt(D2 - start.impact * start.impact);
  Vec3 x_p{-along, start.impact * std::cos(start.azimuth), start.impact * std::sin(start.azimuth)};
  Vec3 v_p{start.speed, 0, 0};
  Vec3 axis = start.gas_axis;
  Vec3 gas_L = start.gas_ang_mom;
  const Vec3 g_in = relative_velocity(v_p, v_ion);
  const Vec3 v_entry = v_p;

  const bool mean = ion.gas_model == GasModel::two_site_nitrogen_mean;
  if (mean) gas_L = Vec3{};  // a molecule of no orientation of its own has no rotation
  auto evaluate = [&] {
    if (mean)
      evaluate_two_site_mean(s.atoms_space, x_ion, x_p, ion.nitrogen, s.two_site, s.orientations);
    else
      evaluate_two_site(s.atoms_space, x_ion, x_p, axis, ion.nitrogen, s.two_site);
  };
  evaluate();
  EncounterOutcome out;
  out.energy_in = energy(ion, g_in, quat, ang_mom, gas_L, s.two_site.potential);
  double stiffness = 0;
  double energy_slip = 0;  // |change of the total energy| over the last step, J
  double last_energy = out.energy_in;
  double dt = ion.step;
  double t = 0;
  for (;;) {
    ++out.steps;
    const TwoSiteForces& f = s.two_site;
    const Vec3 a_p = scaled(f.force, 1 / m);
    const Vec3 a_ion = scaled(f.force, -1 / M);
    if (ion.steps == EncounterSteps::adaptive) {
      const double reach = kStepShare * f.nearest;
      const Vec3 g = relative_velocity(v_p, v_ion);
      const Vec3 a = minus(a_p, a_ion);
      const double by_speed = reach / scaled_norm3(g.data());
      const double by_push = std::sqrt((2 * reach) / scaled_norm3(a.data()));
      const double by_stiffness = std::sqrt(kStiffnessShare / stiffness);
      // The energy the last step failed to keep, against kEnergyShare kB T
      // (the step's error goes as its square): this bounds the turns of
      // both bodies, which the distances alone do not see.
      const double by_energy = dt * std::sqrt((kEnergyShare * (kBoltzmann * ion.temperature)) / energy_slip);
      const double next = std::min(std::min(std::min(by_speed, by_push), std::min(by_stiffness, 2 * dt)), by_energy);
      dt = std::isnan(next) ? ion.step : std::clamp(next, ion.step, kLongestStep * ion.step);
    }
    const double h = dt / 2;
    const Vec3 x_rel = minus(x_p, x_ion);
    const Vec3 a_rel = minus(a_p, a_ion);

    // First half kicks, drift and free turns.
    if (ion.rotates) rotate_conserving_half_kick(0.0, rigid, h, f.torque_on_ion, ion.enhance);
    for (int c = 0; c < 3; ++c) {
      gas_L[c] = gas_L[c] + f.torque[c] * h;
      v_ion[c] = v_ion[c] + (a_ion[c] * dt) * 0.5;
      x_ion[c] = x_ion[c] + v_ion[c] * dt;
      v_p[c] = v_p[c] + (a_p[c] * dt) * 0.5;
      x_p[c] = x_p[c] + v_p[c] * dt;
    }
    if (!mean) axis = turn_rotor(axis, gas_L, ion.gas_moment, dt);

    evaluate();
    const TwoSiteForces& g = s.two_site;
    const Vec3 a_p_new = scaled(g.force, 1 / m);
    const Vec3 a_ion_new = scaled(g.force, -1 / M);
    for (int c = 0; c < 3; ++c) {
      v_ion[c] = v_ion[c] + (a_ion_new[c] * dt) * 0.5;
      v_p[c] = v_p[c] + (a_p_new[c] * dt) * 0.5;
      gas_L[c] = gas_L[c] + g.torque[c] * h;
      if (ion.rotates) ang_mom[c] = ang_mom[c] + g.torque_on_ion[c] * h;
    }
    // The torque is perpendicular to the bond; keep L so against rounding.
    const double stray = dot(gas_L, axis);
    for (int c = 0; c < 3; ++c) gas_L[c] = gas_L[c] - stray * axis[c];
    const Vec3 moved = minus(minus(x_p, x_ion), x_rel);
    const Vec3 changed = minus(minus(a_p_new, a_ion_new), a_rel);
    stiffness = scaled_norm3(changed.data()) / scaled_norm3(moved.data());

    const double now = energy(ion, minus(v_p, v_ion), quat, ang_mom, gas_L, g.potential);
    energy_slip = std::fabs(now - last_energy);
    last_energy = now;

    const Vec3 d = minus(x_p, x_ion);
    const double dp2 = dot(d, d);
    if (dp2 >= D2) {
      const Vec3 g_out = two_body_exit(g_in, v_entry, v_p, m, M);
      out.end = EncounterEnd::left_sphere;
      out.energy_out = energy(ion, g_out, quat, ang_mom, gas_L, g.potential);
      const double speed_in = scaled_norm3(g_in.data()), speed_out = scaled_norm3(g_out.data());
      out.speed_ratio = speed_out / speed_in;
      out.one_minus_cos = std::clamp(1 - (dot(g_in, g_out) / speed_in) / speed_out, 0.0, 2.0);
      return out;
    }
    if (t + dt >= ion.time_budget || !std::isfinite(dp2)) {
      out.end = EncounterEnd::budget_spent;
      return out;
    }
    t = t + dt;
  }
}

}  // namespace quorvant
