// Position of the smallest element, NaN entries skipped.

#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORVANT_X86_MIN_SEARCH 1
#endif

#include "numerics/min_position_paths.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {
namespace numerics_detail {

std::int64_t min_position_scan(const double* x, std::int64_t n) {
  std::int64_t first = 0;
  while (first < n && std::isnan(x[first])) ++first;
  if (first >= n) return 1;
  std::int64_t position = first;
  double smallest = x[first];
  for (std::int64_t k = first + 1; k < n; ++k) {
    if (x[k] < smallest) {
      smallest = x[k];
      position = k;
    }
  }
  return position + 1;
}

#if defined(QUORVANT_X86_MIN_SEARCH)

bool wide_min_search_available() { return __builtin_cpu_supports("avx2"); }

namespace {

// Index of the first non-NaN entry at or after k, or n.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) std::int64_t first_number(const double* x, std::int64_t k, std::int64_t n) {
  for (; k + 4 <= n; k += 4) {
    const __m256d v = _mm256_loadu_pd(x + k);
    const int ordered = _mm256_movemask_pd(_mm256_cmp_pd(v, v, _CMP_ORD_Q));
    if (ordered != 0) return k + __builtin_ctz(static_cast<unsigned>(ordered));
  }
  while (k < n && std::isnan(x[k])) ++k;
  return k;
}

// The smallest value of x[from..n), x[from] a number. vminpd(a, b) gives b
// unless a < b, so with the entry as a and the running minimum as b a NaN
// entry leaves the minimum alone and the minimum never becomes NaN.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) double smallest_value(const double* x, std::int64_t from, std::int64_t n) {
  const __m256d start = _mm256_set1_pd(x[from]);
  __m256d m0 = start, m1 = start, m2 = start, m3 = start;
  std::int64_t k = from;
  for (; k + 16 <= n; k += 16) {
    m0 = _mm256_min_pd(_mm256_loadu_pd(x + k), m0);
    m1 = _mm256_min_pd(_mm256_loadu_pd(x + k + 4), m1);
    m2 = _mm256_min_pd(_mm256_loadu_pd(x + k + 8), m2);
    m3 = _mm256_min_pd(_mm256_loadu_pd(x + k + 12), m3);
  }
  for (; k + 4 <= n; k += 4) m0 = _mm256_min_pd(_mm256_loadu_pd(x + k), m0);
  m0 = _mm256_min_pd(m1, m0);
  m2 = _mm256_min_pd(m3, m2);
  m0 = _mm256_min_pd(m2, m0);
  alignas(32) double lane[4];
  _mm256_store_pd(lane, m0);
  double smallest = lane[0];
  for (int i = 1; i < 4; ++i) smallest = lane[i] < smallest ? lane[i] : smallest;
  for (; k < n; ++k) smallest = x[k] < smallest ? x[k] : smallest;
  return smallest;
}

// Index of the first entry at or after k that equals value (a number, so
// some entry does).
[[gnu::always_inline]] inline __attribute__((target("avx2"))) std::int64_t first_equal(const double* x, std::int64_t k, std::int64_t n,
                                                         double value) {
  const __m256d target = _mm256_set1_pd(value);
  for (; k + 8 <= n; k += 8) {
    const int low = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_loadu_pd(x + k), target, _CMP_EQ_OQ));
    const int high = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_loadu_pd(x + k + 4), target, _CMP_EQ_OQ));
    const unsigned hits = static_cast<unsigned>(low | (high << 4));
    if (hits != 0) return k + __builtin_ctz(hits);
  }
  while (!(x[k] == value)) ++k;
  return k;
}

}  // namespace

// One function with its helpers inlined: the search is short, and calls
// between the steps would cost a fair part of it.
__attribute__((target("avx2"))) std::int64_t min_position_wide(const double* x, std::int64_t n) {
  if (n <= 0) return 1;
  const std::int64_t first = std::isnan(x[0]) ? first_number(x, 0, n) : 0;
  if (first >= n) return 1;
  const double smallest = smallest_value(x, first, n);
  return first_equal(x, first, n, smallest) + 1;
}

#else

bool wide_min_search_available() { return false; }
std::int64_t min_position_wide(const double* x, std::int64_t n) { return min_position_scan(x, n); }

#endif

}  // namespace numerics_detail

std::int64_t min_position(const double* x, std::int64_t n) {
  if (n >= numerics_detail::kWideMinSearchFrom && numerics_detail::wide_min_search_available())
    return numerics_detail::min_position_wide(x, n);
  return numerics_detail::min_position_scan(x, n);
}

}  // namespace quorvant
