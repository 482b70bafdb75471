// Position of the smallest element, NaN entries skipped.

#include <cmath>

#include "quorvant/numerics.hpp"

namespace quorvant {

std::int64_t min_position(const double* x, std::int64_t n) {
  std::int64_t first = 0;
  while (first < n && std::isnan(x[first])) ++first;
  if (first >= n) return 1;
  std::int64_t best = first;
  double smallest = x[first];
  for (std::int64_t k = first + 1; k < n; ++k) {
    if (x[k] < smallest) {
      smallest = x[k];
      best = k;
    }
  }
  return best + 1;
}

}  // namespace quorvant
