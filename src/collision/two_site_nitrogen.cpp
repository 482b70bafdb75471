// The two-site nitrogen molecule against the ion's atoms.

#include "collision/two_site_nitrogen.hpp"

#include <algorithm>
#include <cmath>

#include "motion/rotation.hpp"
#include "numerics/constants.hpp"

namespace quorvant {
namespace {

double value_at(const ArrayView& v, std::size_t j) { return v.numel() == 1 ? v.data[0] : v.data[j]; }

}  // namespace

double orientation_averaged_sites(const PairLennardJones& site, double r) {
  const double a = kNitrogenBond / 2;
  const double s6 = std::pow(site.sigma, 6);
  auto primitive = [&](double s) {
    const double s4 = (s * s) * (s * s);
    return 4 * site.epsilon * (s6 / (4 * s4) - (s6 * s6) / (10 * (s4 * s4 * (s * s))));
  };
  return (primitive(r + a) - primitive(r - a)) / (r * a);
}

PairLennardJones effective_single_centre(const PairLennardJones& site) {
  // Golden-section search for the minimum between sigma and 3 sigma (the
  // average is unimodal there).
  const double phi = (std::sqrt(5.0) - 1) / 2;
  double lo = site.sigma, hi = 3 * site.sigma;
  double x1 = hi - phi * (hi - lo), x2 = lo + phi * (hi - lo);
  double f1 = orientation_averaged_sites(site, x1), f2 = orientation_averaged_sites(site, x2);
  for (int i = 0; i < 200 && (hi - lo) > 1e-9 * site.sigma; ++i) {
    if (f1 < f2) {
      hi = x2, x2 = x1, f2 = f1;
      x1 = hi - phi * (hi - lo);
      f1 = orientation_averaged_sites(site, x1);
    } else {
      lo = x1, x1 = x2, f1 = f2;
      x2 = lo + phi * (hi - lo);
      f2 = orientation_averaged_sites(site, x2);
    }
  }
  const double r_min = (lo + hi) / 2;
  return PairLennardJones{-orientation_averaged_sites(site, r_min), r_min / std::pow(2.0, 1.0 / 6)};
}

PairLennardJones site_of_effective(const PairLennardJones& effective) {
  // The map is nearly a shift of sigma and a scaling of epsilon: a fixed
  // point of site = site + (effective - effective_single_centre(site)),
  // epsilon by ratio.
  PairLennardJones site = effective;
  for (int i = 0; i < 100; ++i) {
    const PairLennardJones e = effective_single_centre(site);
    const PairLennardJones next{site.epsilon * (effective.epsilon / e.epsilon),
                                site.sigma + (effective.sigma - e.sigma)};
    const bool settled = std::fabs(next.sigma - site.sigma) <= 1e-13 * effective.sigma &&
                         std::fabs(next.epsilon - site.epsilon) <= 1e-13 * effective.epsilon;
    site = next;
    if (settled) break;
  }
  return site;
}

double nitrogen_moment_of_inertia() {
  const double half = kNitrogenBond / 2;
  return 2 * (kNitrogenAtomMass * kAtomicMassUnit) * (half * half);
}

void evaluate_two_site(const std::vector<double>& atoms_space, const Vec3& x_ion, const Vec3& x, const Vec3& n,
                       const TwoSiteCoefficients& c, TwoSiteForces& out) {
  const std::size_t nat = atoms_space.size() / 3;
  const double half = kNitrogenBond / 2;
  const Vec3 arm{half * n[0], half * n[1], half * n[2]};
  const Vec3 sites[2] = {{x[0] + arm[0], x[1] + arm[1], x[2] + arm[2]}, {x[0] - arm[0], x[1] - arm[1], x[2] - arm[2]}};
  const double coulomb =
      c.quadrupole ? kCoulombConstant * (kElementaryCharge * kElementaryCharge) : 0.0;  // J m per e^2
  out.on_atoms.assign(3 * nat, 0.0);
  out.force = Vec3{};
  out.torque = Vec3{};
  out.torque_on_ion = Vec3{};
  out.potential = 0;
  double nearest_sq = INFINITY;
  Vec3 site_force[2]{};
  Vec3 field{};  // sum of q_j (x - P_j) / r^3 at the centre, e / m^2
  Vec3 centre_force{};
  for (std::size_t j = 0; j < nat; ++j) {
    const Vec3 P{atoms_space[3 * j] + x_ion[0], atoms_space[3 * j + 1] + x_ion[1], atoms_space[3 * j + 2] + x_ion[2]};
    const double q = value_at(c.charges, j);
    const double A = value_at(c.A, j), B = value_at(c.B, j);
    Vec3 on_atom{};
    for (int s = 0; s < 2; ++s) {
      const Vec3 d{sites[s][0] - P[0], sites[s][1] - P[1], sites[s][2] - P[2]};  // atom to site
      const double r2 = dot(d, d);
      nearest_sq = std::min(nearest_sq, r2);
      const double inv2 = 1 / r2;
      const double u = (inv2 * inv2) * inv2;
      // Lennard-Jones: U = B r^-12 / 12 - A r^-6 / 6; the force on the site is -U'(r) d / r.
      const double lj = (B * u - A) * u * inv2;
      const double qq = coulomb * q * kNitrogenSiteCharge;
      const double inv = std::sqrt(inv2);
      const double coul = qq * inv * inv2;
      out.potential += (B * u * u) / 12 - (A * u) / 6 + qq * inv;
      for (int k = 0; k < 3; ++k) {
        const double f = (lj + coul) * d[k];
        site_force[s][k] += f;
        on_atom[k] -= f;
      }
    }
    // The centre: its charge, and the field for the induced dipole.
    const Vec3 d{x[0] - P[0], x[1] - P[1], x[2] - P[2]};
    const double inv2 = 1 / dot(d, d);
    const double inv = std::sqrt(inv2);
    const double qq = coulomb * q * kNitrogenCentreCharge;
    out.potential += qq * inv;
    for (int k = 0; k < 3; ++k) {
      const double f = qq * inv * inv2 * d[k];
      centre_force[k] += f;
      on_atom[k] -= f;
      field[k] += q * inv * inv2 * d[k];
    }
    for (int k = 0; k < 3; ++k) out.on_atoms[3 * j + k] = on_atom[k];
  }
  // The induced dipole: U = -(m kappa / 2) |G|^2 with G the field sum above;
  // its force on the centre is m kappa (grad G) G, and on atom j the reverse
  // of its own share.
  const double strength = c.mass * c.dipole;
  out.potential -= 0.5 * strength * dot(field, field);
  for (std::size_t j = 0; j < nat; ++j) {
    const Vec3 P{atoms_space[3 * j] + x_ion[0], atoms_space[3 * j + 1] + x_ion[1], atoms_space[3 * j + 2] + x_ion[2]};
    const double q = value_at(c.charges, j);
    const Vec3 d{x[0] - P[0], x[1] - P[1], x[2] - P[2]};
    const double inv2 = 1 / dot(d, d);
    const double inv3 = std::sqrt(inv2) * inv2;
    // grad_x of q d / r^3 applied to G: q (G / r^3 - 3 d (d.G) / r^5).
    const double dg = dot(d, field);
    Vec3 f;
    for (int k = 0; k < 3; ++k) f[k] = strength * q * (field[k] * inv3 - 3 * d[k] * dg * inv3 * inv2);
    for (int k = 0; k < 3; ++k) {
      centre_force[k] += f[k];
      out.on_atoms[3 * j + k] -= f[k];
    }
  }
  out.nearest = std::sqrt(nearest_sq);
  for (int k = 0; k < 3; ++k) out.force[k] = (site_force[0][k] + site_force[1][k]) + centre_force[k];
  out.torque = cross(arm, Vec3{site_force[0][0] - site_force[1][0], site_force[0][1] - site_force[1][1],
                               site_force[0][2] - site_force[1][2]});
  for (std::size_t j = 0; j < nat; ++j) {
    const Vec3 r{atoms_space[3 * j], atoms_space[3 * j + 1], atoms_space[3 * j + 2]};
    const Vec3 f{out.on_atoms[3 * j], out.on_atoms[3 * j + 1], out.on_atoms[3 * j + 2]};
    const Vec3 t = cross(r, f);
    for (int k = 0; k < 3; ++k) out.torque_on_ion[k] += t[k];
  }
}

void evaluate_two_site_mean(const std::vector<double>& atoms_space, const Vec3& x_ion, const Vec3& x,
                            const TwoSiteCoefficients& c, TwoSiteForces& out, TwoSiteForces (&scratch)[3]) {
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double lowest = INFINITY;
  for (int k = 0; k < 3; ++k) {
    evaluate_two_site(atoms_space, x_ion, x, axes[k], c, scratch[k]);
    lowest = std::min(lowest, scratch[k].potential);
  }
  double weights[3], total = 0;
  for (int k = 0; k < 3; ++k) {
    weights[k] = std::exp(-(scratch[k].potential - lowest) / (kBoltzmann * kMeanOrientationTemperature));
    total += weights[k];
  }
  const std::size_t n3 = atoms_space.size();
  out.on_atoms.assign(n3, 0.0);
  out.force = Vec3{};
  out.torque = Vec3{};
  out.torque_on_ion = Vec3{};
  out.potential = 0;
  out.nearest = INFINITY;
  for (int k = 0; k < 3; ++k) {
    const double w = weights[k] / total;
    out.potential += w * scratch[k].potential;
    out.nearest = std::min(out.nearest, scratch[k].nearest);
    for (int i = 0; i < 3; ++i) {
      out.force[i] += w * scratch[k].force[i];
      out.torque_on_ion[i] += w * scratch[k].torque_on_ion[i];
    }
    for (std::size_t j = 0; j < n3; ++j) out.on_atoms[j] += w * scratch[k].on_atoms[j];
  }
}

}  // namespace quorvant
