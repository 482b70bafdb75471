#pragma once
// The one home of the simulation's constants: the physical constants with the
// rounded values the model was built on, and the model's own step lengths and
// marker values. Every layer takes them from here, so that no two places can
// disagree on a digit.

namespace quorvant {

// Physical constants, rounded as the model uses them (results depend on
// these exact values).
inline constexpr double kElementaryCharge = 1.602e-19;  // C
inline constexpr double kBoltzmann = 1.38e-23;          // J/K
inline constexpr double kDebye = 3.34e-30;              // C m
inline constexpr double kAngstrom = 1e-10;              // m
inline constexpr double kTownsend = 1e-21;              // V m^2 (1 Td of reduced field)
inline constexpr double kPi = 3.14159265358979323846;

// The reference values of prepare and the summary where they do not meet the
// simulation: the 2018 SI values (CODATA 2018). Where a value meets the
// simulation (e, kB) the model's own rounded constants above are used, so that
// a prepared study and the run's summary agree with the run.
inline constexpr double kCoulombConstant = 8.9875517923e9;    // 1/(4 pi eps0), N m^2 / C^2
inline constexpr double kAtomicMassUnit = 1.66053906660e-27;  // kg
inline constexpr double kBohrInAngstrom = 0.529177210903;     // bohr radius, angstrom
inline constexpr double kBoltzmannSI = 1.380649e-23;          // J/K, exact in the SI
inline constexpr double kStandardTemperature = 273.15;        // K
inline constexpr double kStandardPressure = 101325;           // Pa
// The Loschmidt constant, the number density of an ideal gas at 273.15 K and
// 101325 Pa, follows from the exact kB: n0 = p / (kB T) = 101325 /
// (1.380649e-23 * 273.15) m^-3 = 2.686780111798443822...e25 m^-3, here to the
// nearest double.
inline constexpr double kLoschmidt = 2.6867801117984439e25;  // m^-3
static_assert(kLoschmidt == kStandardPressure / (kBoltzmannSI * kStandardTemperature),
              "the Loschmidt constant is p / (kB T) rounded to the nearest double");

// The box edge is a cube root taken as a power with this exponent (one third
// rounded to a double), not through cbrt: the two can differ in the last bit.
inline constexpr double kOneThird = 0.3333333333333333;
static_assert(kOneThird == 1.0 / 3.0, "one third rounded to the nearest double");

// Free flight: the event interval is walked in sub-steps of this length (s).
// Its square is stored as the double that 9e-14 * 9e-14 rounds to (one unit
// in the last place below 8.1e-27).
inline constexpr double kSubStep = 9e-14;
inline constexpr double kSubStepSquared = 8.099999999999999e-27;
static_assert(kSubStep * kSubStep == kSubStepSquared, "the sub-step square must be the rounded product");

// Hard-sphere encounter: fixed step (s) and its square (s^2), as literals.
// Half the step, 5e-15, is exact in the rotation's half kick.
inline constexpr double kHardSphereStep = 1e-14;
inline constexpr double kHardSphereStepSquared = 1e-28;

// Marker written over a handled entry of the overlap measures while the
// earliest contact is searched: positive, so the entry no longer counts as an
// overlap and the next search takes the next deepest one.
inline constexpr double kHandledOverlap = 5e-14;

// Marker written over the overlap measure of a gas particle that was just
// scattered away from the ion: positive, so the next round of the same pass
// takes the next deepest overlap.
inline constexpr double kScatteredOverlap = 5e-10;

// The force field cut off at R (collision/force_cutoff.cpp): cells of edge
// kCellShare R in the ion's body frame.
// A far cell's field is taken from its charge at its centre of charge when
// the cell's reach (its farthest atom from that centre) is at most this share
// of the cell's distance from the molecule, and every atom of it lies beyond
// the cut-off.
inline constexpr double kExpansionShare = 0.25;
// The cells' edge as a share of the cut-off radius.
inline constexpr double kCellShare = 1.0 / 3.0;

}  // namespace quorvant
