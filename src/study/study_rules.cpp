// Force-field coefficients, dipole constant and rounding rules of a study.

#include "study/study_rules.hpp"

#include <array>
#include <cmath>

#include "collision/two_site_nitrogen.hpp"
#include "numerics/constants.hpp"

namespace quorvant::study {

LennardJones single_centre_nitrogen(const LennardJones& site) {
  const PairLennardJones effective = effective_single_centre(PairLennardJones{site.epsilon, site.sigma * 1e-10});
  return LennardJones{effective.epsilon, effective.sigma * 1e10};
}

double lj_first_factor(const LennardJones& lj) {
  const double sigma = lj.sigma * 1e-10;  // m
  const double s2 = sigma * sigma;
  const double s6 = s2 * s2 * s2;
  return 24 * lj.epsilon * s6;
}

double lj_second_factor(const LennardJones& lj) {
  const double sigma = lj.sigma * 1e-10;  // m
  const double s2 = sigma * sigma;
  const double s6 = s2 * s2 * s2;
  return 48 * lj.epsilon * (s6 * s6);
}

double dipole_constant(double polarisability, double gas_mass) {
  const double alpha = polarisability * 1e-30;  // m^3
  return alpha * (kElementaryCharge * kElementaryCharge) * kCoulombConstant / gas_mass;
}

namespace {

constexpr std::array<double, 3> kSteps = {1, 2, 5};

// s * 10^k, correctly rounded also for negative k (5e-11, not 4.9999999999999995e-11).
double scaled(double s, int k) { return k >= 0 ? s * std::pow(10.0, k) : s / std::pow(10.0, -k); }

}  // namespace

double round_down_125(double x) {
  const int k = static_cast<int>(std::floor(std::log10(x)));
  double best = scaled(1, k);
  for (double s : kSteps) {
    // A small tolerance keeps exact values (2e-15) from falling a step.
    if (scaled(s, k) <= x * (1 + 1e-12)) best = scaled(s, k);
  }
  if (scaled(10, k) <= x * (1 + 1e-12)) best = scaled(1, k + 1);
  return best;
}

double round_up_125(double x) {
  const int k = static_cast<int>(std::floor(std::log10(x)));
  for (double s : kSteps) {
    if (scaled(s, k) >= x * (1 - 1e-12)) return scaled(s, k);
  }
  return scaled(1, k + 1);
}

double round_up_tenth(double x) { return std::ceil(x * 10 - 1e-9) / 10; }

}  // namespace quorvant::study
