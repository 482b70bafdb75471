#pragma once
// Where a sampled encounter starts: its stratum of impact parameter and of
// relative speed, and the draws within it.
//
// The collision integral
//   Omega(1,1)(T) = (1/2) int_0^inf x^2 e^-x Q(x) dx,  x = mu g^2 / (2 kB T),
//   Q = 2 pi int_0^R (1 - cos chi) b db,
// is the mean of pi R^2 (1 - cos chi) over x from the gamma density of shape
// 3 (x^2 e^-x / 2) and b^2 uniform on [0, R^2]. Both are cut into strata
// (rings of equal width in b, slices of equal probability in x), each drawn
// on its own; the strata weights are their probabilities.

#include <cstdint>
#include <vector>

#include "sampling/encounter_flight.hpp"
#include "sampling/sampled_ion.hpp"

namespace quorvant {

inline constexpr int kImpactRings = 10;
inline constexpr int kSpeedSlices = 4;
inline constexpr int kStrata = kImpactRings * kSpeedSlices;

struct Stratum {
  double b_lo = 0, b_hi = 0;  // ring of impact parameters, m
  double u_lo = 0, u_hi = 0;  // slice of the cumulative probability of x
  double weight = 0;          // probability of the stratum
};

// Stratum s (0..kStrata-1): ring s / kSpeedSlices, slice s % kSpeedSlices.
Stratum stratum_of(int s, double radius);

// The x with P(X <= x) = u for the gamma density of shape 3, u in (0, 1).
double gamma3_quantile(double u);

// One start in the stratum from the calling thread's random stream, in this
// order: b^2 uniform in the ring, the azimuth, x in the slice, a uniform
// orientation (three uniforms), then the angular momentum of the ion's
// rotation at T (three normals along the principal axes).
EncounterStart draw_start(const Stratum& stratum, const SampledIon& ion);

}  // namespace quorvant
