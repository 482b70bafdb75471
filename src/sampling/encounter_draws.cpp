// Strata and draws of the sampled encounters.

#include "sampling/encounter_draws.hpp"

#include <cmath>

#include "motion/rotation.hpp"
#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"
#include "numerics/random.hpp"

namespace quorvant {

Stratum stratum_of(int s, double radius) {
  const int ring = s / kSpeedSlices;
  const int slice = s % kSpeedSlices;
  Stratum st;
  st.b_lo = radius * (static_cast<double>(ring) / kImpactRings);
  st.b_hi = radius * (static_cast<double>(ring + 1) / kImpactRings);
  st.u_lo = static_cast<double>(slice) / kSpeedSlices;
  st.u_hi = static_cast<double>(slice + 1) / kSpeedSlices;
  const double area = (static_cast<double>((ring + 1) * (ring + 1) - ring * ring)) / (kImpactRings * kImpactRings);
  st.weight = area / kSpeedSlices;
  return st;
}

double gamma3_quantile(double u) {
  // Newton's method on log P(X > x) = log(1 - u), kept inside a bracket
  // that halves whenever a step would leave it.
  const double target = std::log1p(-u);
  double lo = 0, hi = 800;
  double x = 2.674060313723561;  // the median
  for (int i = 0; i < 200; ++i) {
    const double tail = 1 + x + (x * x) / 2;
    const double f = (std::log(tail) - x) - target;  // decreasing in x
    if (f > 0)
      lo = x;
    else
      hi = x;
    const double slope = -((x * x) / 2) / tail;
    double next = slope < 0 ? x - f / slope : (lo + hi) / 2;
    if (!(next > lo && next < hi)) next = (lo + hi) / 2;
    if (std::fabs(next - x) <= 1e-15 * x) return next;
    x = next;
  }
  return x;
}

EncounterStart draw_start(const Stratum& st, const SampledIon& ion) {
  EncounterStart start;
  const double b2 = st.b_lo * st.b_lo + draw_uniform() * (st.b_hi * st.b_hi - st.b_lo * st.b_lo);
  start.impact = std::sqrt(b2);
  start.azimuth = 2 * kPi * draw_uniform();
  const double x = gamma3_quantile(st.u_lo + draw_uniform() * (st.u_hi - st.u_lo));
  start.speed = std::sqrt((2 * x * kBoltzmann * ion.temperature) / ion.reduced_mass);

  // A uniform rotation from three uniforms.
  const double u1 = draw_uniform(), u2 = draw_uniform(), u3 = draw_uniform();
  const double a = std::sqrt(1 - u1), c = std::sqrt(u1);
  start.orientation = normalised(Quat{c * std::cos(2 * kPi * u3), a * std::sin(2 * kPi * u2),
                                      a * std::cos(2 * kPi * u2), c * std::sin(2 * kPi * u3)});

  // Angular momentum of a rotor in equilibrium at T: along principal axis k
  // normal with variance kB T / (I^-1)_k.
  Vec3 principal{};
  for (int k = 0; k < 3; ++k) {
    const double n = draw_normal();
    const double inverse_moment = ion.axes.inverse_moment[k];
    principal[k] = inverse_moment > 0 && std::isfinite(inverse_moment)
                       ? n * std::sqrt((kBoltzmann * ion.temperature) / inverse_moment)
                       : 0.0;
  }
  const Vec3 body = mat3_times(ion.axes.axes, principal);
  start.ang_mom = to_space(start.orientation, body);

  if (ion.gas_model != GasModel::one_site) {
    // An isotropic bond axis, and a thermal angular momentum about the two
    // axes perpendicular to it (normal, variance kB T I each).
    Vec3 n{draw_normal(), draw_normal(), draw_normal()};
    const double size = scaled_norm3(n.data());
    for (double& part : n) part = part / size;
    const Vec3 helper = std::fabs(n[0]) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 e1 = cross(n, helper);
    const double e1_size = scaled_norm3(e1.data());
    for (double& part : e1) part = part / e1_size;
    const Vec3 e2 = cross(n, e1);
    const double spread = std::sqrt((kBoltzmann * ion.temperature) * ion.gas_moment);
    const double l1 = draw_normal() * spread, l2 = draw_normal() * spread;
    start.gas_axis = n;
    for (int k = 0; k < 3; ++k) start.gas_ang_mom[k] = e1[k] * l1 + e2[k] * l2;
  }
  return start;
}

}  // namespace quorvant
