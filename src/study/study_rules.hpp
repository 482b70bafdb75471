#pragma once
// The physics and the rules of thumb that turn a structure and conditions
// into the simulation's inputs (derivations in docs/prepare.md).

#include "study/element_table.hpp"

namespace quorvant::study {

// Lennard-Jones coefficients of the force (A/r^8 - B/r^14) d with sigma
// converted to metres: A = 24 eps sigma^6, B = 48 eps sigma^12.
double lj_first_factor(const LennardJones& lj);
// The nitrogen entries are the values of one N site of the two-site
// molecule; the one-centre gas takes the effective single-centre pair of
// their orientation average (collision/two_site_nitrogen.hpp).
LennardJones single_centre_nitrogen(const LennardJones& site);
double lj_second_factor(const LennardJones& lj);

// The dipole acceleration constant alpha e^2 / (4 pi eps0 m_gas): alpha in
// A^3 (polarisability volume), m_gas in kg; the result in J m^4 / kg.
double dipole_constant(double polarisability, double gas_mass);

// Rounding to the 1-2-5 series: the largest value 1, 2 or 5 times a power of
// ten not above x, and the smallest not below x (x > 0).
double round_down_125(double x);
double round_up_125(double x);

// Rounds up to a multiple of 0.1 (for practdist, in A).
double round_up_tenth(double x);

}  // namespace quorvant::study
