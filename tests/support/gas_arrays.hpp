#pragma once
// Building the copy's by-component gas arrays one particle at a time in test
// fixtures.

#include <vector>

#include "motion/copy_state.hpp"

namespace quorvant::testing {

// Appends one particle (its x, y, z) to an array held by component.
inline void append_particle(std::vector<double>& a, const Vec3& v) {
  const std::size_t n = gas_particles(a);
  std::vector<double> grown(3 * (n + 1));
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t j = 0; j < n; ++j) grown[j + k * (n + 1)] = a[j + k * n];
  a = std::move(grown);
  set_gas_vector(a, n, v);
}

// An array held by component from particles given one after another.
inline std::vector<double> gas_array(const std::vector<Vec3>& particles) {
  std::vector<double> a(3 * particles.size());
  for (std::size_t j = 0; j < particles.size(); ++j) set_gas_vector(a, j, particles[j]);
  return a;
}

}  // namespace quorvant::testing
