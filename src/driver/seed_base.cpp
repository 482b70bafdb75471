// The per-call base seed from which every copy's stream seed is derived.

#include <cmath>

#include "quorvant/quorvant.hpp"

namespace quorvant {

double compute_seed_base(double seed, double threadc) {
  constexpr double kSeedScale = 1e9;
  constexpr double kSeedSpan = 4.2948e9;
  const double s = std::sin(seed * kSeedScale);
  const double x = std::fabs(s * s * kSeedSpan);
  double seed_base = std::round(x + 1);  // halves away from zero
  // Keep the copies' seeds (seed_base - 5k) below the span.
  if (seed_base + threadc >= kSeedSpan) seed_base = seed_base - 2 * threadc;
  return seed_base;
}

}  // namespace quorvant
