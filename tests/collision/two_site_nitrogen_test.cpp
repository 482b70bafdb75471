// The two-site nitrogen molecule: its forces and torques are the gradients
// of its potential, the ion feels the reaction, and its orientation average
// is the hand-worked one.

#include "collision/two_site_nitrogen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "motion/rotation.hpp"
#include "numerics/constants.hpp"

namespace quorvant {
namespace {

// Three charged atoms (m, about the ion's centre) with Lennard-Jones values
// of the size of C-N site ones.
struct Ion {
  std::vector<double> atoms{1.2e-10, 0, 0, -0.6e-10, 1.0e-10, 0, -0.6e-10, -1.0e-10, 0.3e-10};
  std::vector<double> A{2.4e-78, 1.9e-78, 2.8e-78}, B{1.5e-135, 0.9e-135, 2.0e-135}, q{0.5, 0.3, 0.2};
  TwoSiteCoefficients coefficients() const {
    TwoSiteCoefficients c;
    c.A = ArrayView{A.data(), 3, 1};
    c.B = ArrayView{B.data(), 3, 1};
    c.charges = ArrayView{q.data(), 3, 1};
    c.mass = 2 * kNitrogenAtomMass * kAtomicMassUnit;
    c.dipole = 1.710e-30 * (kElementaryCharge * kElementaryCharge) * kCoulombConstant / c.mass;
    return c;
  }
};

Vec3 unit(Vec3 v) {
  const double n = std::sqrt(dot(v, v));
  return {v[0] / n, v[1] / n, v[2] / n};
}

// n turned by a small angle about the unit axis k.
Vec3 turned(const Vec3& n, const Vec3& k, double angle) {
  const Vec3 kn = cross(k, n);
  const double along = dot(k, n);
  Vec3 out;
  for (int i = 0; i < 3; ++i)
    out[i] = n[i] * std::cos(angle) + kn[i] * std::sin(angle) + k[i] * along * (1 - std::cos(angle));
  return out;
}

TEST(TwoSiteNitrogen, ForcesAndTorquesAreTheGradientsOfThePotential) {
  const Ion ion;
  const TwoSiteCoefficients c = ion.coefficients();
  const Vec3 x_ion{0.1e-10, -0.2e-10, 0.05e-10};
  const Vec3 positions[] = {{3.1e-10, 0.4e-10, -0.7e-10}, {-1.0e-10, 3.6e-10, 1.1e-10}, {0.3e-10, -0.8e-10, 4.5e-10}};
  const Vec3 axes[] = {unit({1, 2, 3}), unit({-0.3, 0.1, 1}), unit({0.9, -0.7, 0.2})};
  TwoSiteForces f, plus, minus;
  for (const Vec3& x : positions)
    for (const Vec3& n : axes) {
      evaluate_two_site(ion.atoms, x_ion, x, n, c, f);
      const double scale = std::sqrt(dot(f.force, f.force));
      // Force on the molecule: -dU/dx, and the atoms feel the reaction.
      const double h = 1e-14;
      for (int k = 0; k < 3; ++k) {
        Vec3 xp = x, xm = x;
        xp[k] += h;
        xm[k] -= h;
        evaluate_two_site(ion.atoms, x_ion, xp, n, c, plus);
        evaluate_two_site(ion.atoms, x_ion, xm, n, c, minus);
        EXPECT_NEAR(f.force[k], -(plus.potential - minus.potential) / (2 * h), 1e-6 * scale + 1e-16) << k;
        double on_atoms = 0;
        for (std::size_t j = 0; j < 3; ++j) on_atoms += f.on_atoms[3 * j + k];
        EXPECT_NEAR(on_atoms, -f.force[k], 1e-12 * scale) << k;
      }
      // Torque on the molecule: -dU/dangle about any axis.
      const double a = 1e-5;
      for (const Vec3& k : {unit({1, 0, 0}), unit({0, 1, 1}), unit({-1, 2, 0.5})}) {
        evaluate_two_site(ion.atoms, x_ion, x, turned(n, k, a), c, plus);
        evaluate_two_site(ion.atoms, x_ion, x, turned(n, k, -a), c, minus);
        const double torque_scale = std::sqrt(dot(f.torque, f.torque)) + 1e-30;
        EXPECT_NEAR(dot(f.torque, k), -(plus.potential - minus.potential) / (2 * a), 1e-5 * torque_scale);
        // The ion's torque: turn its atoms about its centre.
        std::vector<double> turned_plus(9), turned_minus(9);
        for (std::size_t j = 0; j < 3; ++j) {
          const Vec3 r{ion.atoms[3 * j], ion.atoms[3 * j + 1], ion.atoms[3 * j + 2]};
          const Vec3 rp = turned(r, k, a), rm = turned(r, k, -a);
          for (int i = 0; i < 3; ++i) turned_plus[3 * j + i] = rp[i], turned_minus[3 * j + i] = rm[i];
        }
        evaluate_two_site(turned_plus, x_ion, x, n, c, plus);
        evaluate_two_site(turned_minus, x_ion, x, n, c, minus);
        const double ion_scale = std::sqrt(dot(f.torque_on_ion, f.torque_on_ion)) + 1e-30;
        EXPECT_NEAR(dot(f.torque_on_ion, k), -(plus.potential - minus.potential) / (2 * a), 1e-5 * ion_scale);
      }
      EXPECT_NEAR(dot(f.torque, n), 0, 1e-12 * (std::sqrt(dot(f.torque, f.torque)) + 1e-30));
    }
}

TEST(TwoSiteNitrogen, OrientationAverageOfTheSitePotentialsIsTheHandWorkedOne) {
  // One uncharged atom at distance r from the centre: the mean over bond
  // directions of V(|r - a n|) + V(|r + a n|), V = B s^-12 / 12 - A s^-6 / 6,
  // is 2 (1 / (2 r a)) int_{r-a}^{r+a} V(s) s ds.
  std::vector<double> atom{0, 0, 0}, A{2.4e-78}, B{1.5e-135}, q{0.0};
  TwoSiteCoefficients c;
  c.A = ArrayView{A.data(), 1, 1};
  c.B = ArrayView{B.data(), 1, 1};
  c.charges = ArrayView{q.data(), 1, 1};
  c.mass = 2 * kNitrogenAtomMass * kAtomicMassUnit;
  c.dipole = 0;
  const double a = kNitrogenBond / 2;
  for (const double r : {3.0e-10, 3.6e-10, 5.0e-10}) {
    auto primitive = [&](double s) {  // of V(s) s
      return (B[0] / 12) * std::pow(s, -10) / -10 - (A[0] / 6) * std::pow(s, -4) / -4;
    };
    const double expected = 2 * (primitive(r + a) - primitive(r - a)) / (2 * r * a);
    // Midpoint rule over cos(theta) (the average does not depend on phi).
    const int n = 20000;
    double mean = 0;
    TwoSiteForces f;
    for (int i = 0; i < n; ++i) {
      const double cos_t = -1 + (i + 0.5) * 2.0 / n;
      const double sin_t = std::sqrt(1 - cos_t * cos_t);
      evaluate_two_site(atom, Vec3{0, 0, 0}, Vec3{r, 0, 0}, Vec3{cos_t, sin_t, 0}, c, f);
      mean += f.potential / n;
    }
    EXPECT_NEAR(mean / expected, 1.0, 1e-6) << r;
  }
}

TEST(TwoSiteNitrogen, EffectiveSingleCentreOfTheSiteTable) {
  // The nitrogen site values of the table (epsilon J, sigma A) and, worked
  // by hand from the orientation average, how much deeper its minimum is than
  // the site curve's and how much farther out it lies (A).
  struct Row {
    const char* element;
    double epsilon, sigma, deeper, farther;
  };
  const Row rows[] = {{"H", 2.52e-22, 1.8986, 1.189, 0.319},
                      {"C", 5.73e-22, 3.2255, 1.591, 0.226},
                      {"N", 5.27e-22, 3.5719, 1.650, 0.209},
                      {"O", 4.33e-22, 3.0750, 1.561, 0.235}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.element);
    const PairLennardJones site{row.epsilon, row.sigma * 1e-10};
    const PairLennardJones effective = effective_single_centre(site);
    EXPECT_NEAR(effective.epsilon / site.epsilon, row.deeper, 2e-3);
    const double r_site = std::pow(2.0, 1.0 / 6) * site.sigma, r_effective = std::pow(2.0, 1.0 / 6) * effective.sigma;
    EXPECT_NEAR((r_effective - r_site) * 1e10, row.farther, 2e-3);
    // The effective pair's depth is the average's at its minimum.
    EXPECT_NEAR(orientation_averaged_sites(site, r_effective) / -effective.epsilon, 1.0, 1e-12);
    const PairLennardJones back = site_of_effective(effective);
    EXPECT_NEAR(back.epsilon / site.epsilon, 1.0, 1e-7);  // the flat minimum is found to about 1e-8
    EXPECT_NEAR(back.sigma / site.sigma, 1.0, 1e-7);
  }
}

}  // namespace
}  // namespace quorvant
