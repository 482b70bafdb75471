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
// 1/(4 pi eps0), 2018 recommended value.
inline constexpr double kCoulombConstant = 8.9875517923e9;  // N m^2 / C^2
inline constexpr double kPi = 3.14159265358979323846;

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

}  // namespace quorvant
