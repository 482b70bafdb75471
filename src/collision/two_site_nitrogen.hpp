#pragma once
// Nitrogen as a rigid linear molecule of two N sites: the Lennard-Jones term
// of every ion atom on each site, the charges of its quadrupole (one on each
// N site, the balancing charge at the centre) against the ion's partial
// charges, and the ion-induced dipole at the centre. docs/sampled_encounters.md
// gives the model's constants and their source.

#include <cstdint>
#include <vector>

#include "quorvant/types.hpp"

namespace quorvant {

inline constexpr double kNitrogenBond = 1.0976e-10;       // m, N-N distance
inline constexpr double kNitrogenSiteCharge = -0.4825;    // e, on each N site
inline constexpr double kNitrogenCentreCharge = 0.965;    // e, at the centre
inline constexpr double kNitrogenPolarisability = 1.710;  // A^3, of the two-site model
inline constexpr double kNitrogenAtomMass = 14.0067;      // u

// A 12-6 Lennard-Jones pair, 4 epsilon ((sigma/r)^12 - (sigma/r)^6).
struct PairLennardJones {
  double epsilon = 0;  // J
  double sigma = 0;    // m
};

// The single-centre pair that stands for the two N sites of a molecule
// averaged over its orientations: the average over bond directions of the
// two sites' terms,
//   <V2>(r) = (F(r + a) - F(r - a)) / (r a),  F(s) = 4 eps (sigma^6 / (4 s^4) - sigma^12 / (10 s^10)),
// a half the bond (F is the primitive of V(s) s), has its minimum -epsilon_eff
// at r_m; sigma_eff = r_m / 2^(1/6). site_of_effective inverts it.
PairLennardJones effective_single_centre(const PairLennardJones& site);
PairLennardJones site_of_effective(const PairLennardJones& effective);
// The orientation average itself, J.
double orientation_averaged_sites(const PairLennardJones& site, double r);

// The molecule's moment of inertia about an axis through its centre
// perpendicular to the bond, kg m^2.
double nitrogen_moment_of_inertia();

// The ion-side inputs of the evaluation, per atom (length 1: one value for
// every atom): Lennard-Jones coefficients of an ion atom on one N site (A for
// r^-8, B for r^-14 in the force, as the one-site force field takes them),
// the atoms' charges (e), and the dipole constant alpha e^2 / (4 pi eps0 m)
// of the whole molecule (m its mass).
struct TwoSiteCoefficients {
  ArrayView A, B, charges;
  double dipole = 0;
  double mass = 0;         // kg, of the molecule
  bool quadrupole = true;  // false: the site and centre charges are left out (for comparison)
};

struct TwoSiteForces {
  Vec3 force{};                  // on the molecule's centre of mass, N
  Vec3 torque{};                 // on the molecule about its centre, N m
  Vec3 torque_on_ion{};          // on the ion about its centre of mass, N m
  double potential = 0;          // J
  double nearest = 0;            // m, the distance of the nearest N site to the nearest atom
  std::vector<double> on_atoms;  // 3 x nat scratch: the force on each ion atom
};

// Forces with the ion's atoms at offsets atoms_space (3 x nat, m) from its
// centre of mass x_ion, the molecule's centre at x and its unit bond axis n.
void evaluate_two_site(const std::vector<double>& atoms_space, const Vec3& x_ion, const Vec3& x, const Vec3& n,
                       const TwoSiteCoefficients& c, TwoSiteForces& out);

// The orientation-averaged variant that fixed-ion trajectory calculations of
// the field use: the molecule held along x, y and z in turn, the three
// potentials, forces and reactions on the atoms averaged with the weights
// exp(-(U_k - U_min) / (kB kMeanOrientationTemperature)). The molecule then
// has no torque of its own. scratch holds the three evaluations.
inline constexpr double kMeanOrientationTemperature = 500;  // K
void evaluate_two_site_mean(const std::vector<double>& atoms_space, const Vec3& x_ion, const Vec3& x,
                            const TwoSiteCoefficients& c, TwoSiteForces& out, TwoSiteForces (&scratch)[3]);

}  // namespace quorvant
