// Position of the smallest element, NaN entries skipped.

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

// The smallest non-NaN value of x[from..n), x[from] not NaN. A NaN entry never
// replaces the running minimum (x < m is false for it).
double smallest_value(const double* x, std::int64_t from, std::int64_t n) {
  double smallest = x[from];
  std::int64_t k = from + 1;
#if defined(__SSE2__)
  if (n - k >= 8) {
    // _mm_min_pd(a, b) is (a < b ? a : b) per lane, so a NaN in a keeps b.
    __m128d m0 = _mm_set1_pd(smallest);
    __m128d m1 = m0;
    for (; k + 4 <= n; k += 4) {
      m0 = _mm_min_pd(_mm_loadu_pd(x + k), m0);
      m1 = _mm_min_pd(_mm_loadu_pd(x + k + 2), m1);
    }
    double lanes[4];
    _mm_storeu_pd(lanes, m0);
    _mm_storeu_pd(lanes + 2, m1);
    for (double v : lanes) smallest = v < smallest ? v : smallest;
  }
#endif
  for (; k < n; ++k) smallest = x[k] < smallest ? x[k] : smallest;
  return smallest;
}

}  // namespace

std::int64_t min_position(const double* x, std::int64_t n) {
  std::int64_t first = 0;
  while (first < n && std::isnan(x[first])) ++first;
  if (first >= n) return 1;
  // A left-to-right scan that replaces its candidate only by a strictly
  // smaller value ends on the first element equal to the minimum; find the
  // minimum first (vectorised), then that element.
  const double smallest = smallest_value(x, first, n);
  std::int64_t k = first;
  while (!(x[k] == smallest)) ++k;
  return k + 1;
}

}  // namespace quorvant
