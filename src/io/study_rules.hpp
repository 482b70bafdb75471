#pragma once
// The physics and the rules of thumb that turn a structure and conditions
// into the simulation's inputs (derivations in docs/prepare.md).

#include "io/element_table.hpp"

namespace quorvant::io {

// The simulation's own constants, so that a prepared study agrees with the
// field force, the gas temperature and the summary of a run.
inline constexpr double kElementaryChargeSim = 1.602e-19;  // C
inline constexpr double kBoltzmannSim = 1.38e-23;          // J/K
// 1/(4 pi eps0), 2018 recommended value.
inline constexpr double kCoulombConstant = 8.9875517923e9;  // N m^2 / C^2
inline constexpr double kTownsendSim = 1e-21;              // V m^2

// Lennard-Jones coefficients of the force (A/r^8 - B/r^14) d with sigma
// converted to metres: A = 24 eps sigma^6, B = 48 eps sigma^12.
double lj_first_factor(const LennardJones& lj);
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

}  // namespace quorvant::io
