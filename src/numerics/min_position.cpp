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
[[gnu::always_inline]] inline __attribute__((target("avx2"))) std::int64_t first_number(const double* x, std::int64_t k,
                                                                                        std::int64_t n) {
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
[[gnu::always_inline]] inline __attribute__((target("avx2"))) double smallest_value(const double* x, std::int64_t from,
                                                                                    std::int64_t n) {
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
[[gnu::always_inline]] inline __attribute__((target("avx2"))) std::int64_t first_equal(const double* x, std::int64_t k,
                                                                                       std::int64_t n, double value) {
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

bool widest_min_search_available() { return __builtin_cpu_supports("avx512f"); }

// vminpd(a, b) on every lane: b unless a < b. Written with a full mask, as
// some compilers' unmasked intrinsics read an undefined vector (a warning).
[[gnu::always_inline]] inline __attribute__((target("avx512f"))) __m512d lane_min(__m512d a, __m512d b) {
  return _mm512_maskz_min_pd(0xFF, a, b);
}

// The smallest value by lane-wise minima from +Inf (a NaN entry keeps the
// running minimum, so the minimum never becomes NaN and stays +Inf only when
// no entry is a smaller number), the last partial round under a mask; then
// the first entry equal to it. No entry is equal when every entry is NaN.
__attribute__((target("avx512f"))) std::int64_t min_position_widest(const double* x, std::int64_t n) {
  if (n <= 0) return 1;
  const __m512d inf = _mm512_set1_pd(__builtin_inf());
  __m512d m0 = inf, m1 = inf;
  std::int64_t k = 0;
  for (; k + 16 <= n; k += 16) {
    m0 = lane_min(_mm512_loadu_pd(x + k), m0);
    m1 = lane_min(_mm512_loadu_pd(x + k + 8), m1);
  }
  if (k + 8 <= n) {
    m0 = lane_min(_mm512_loadu_pd(x + k), m0);
    k += 8;
  }
  const __mmask8 tail = static_cast<__mmask8>((1u << (n - k)) - 1);
  if (k < n) m1 = _mm512_mask_min_pd(m1, tail, _mm512_maskz_loadu_pd(tail, x + k), m1);
  // The lanes hold no NaN, so the order of the halving minima is free.
  const __m512d m = lane_min(m1, m0);
  const __m256d quarter =
      _mm256_min_pd(_mm512_maskz_extractf64x4_pd(0xF, m, 0), _mm512_maskz_extractf64x4_pd(0xF, m, 1));
  const __m128d half = _mm_min_pd(_mm256_castpd256_pd128(quarter), _mm256_extractf128_pd(quarter, 1));
  const __m512d target = _mm512_set1_pd(_mm_cvtsd_f64(_mm_min_sd(half, _mm_unpackhi_pd(half, half))));
  std::int64_t j = 0;
  for (; j + 8 <= n; j += 8) {
    const unsigned hits = _mm512_cmp_pd_mask(_mm512_loadu_pd(x + j), target, _CMP_EQ_OQ);
    if (hits != 0) return j + __builtin_ctz(hits) + 1;
  }
  if (j < n) {
    const unsigned hits = _mm512_mask_cmp_pd_mask(tail, _mm512_maskz_loadu_pd(tail, x + j), target, _CMP_EQ_OQ);
    if (hits != 0) return j + __builtin_ctz(hits) + 1;
  }
  return 1;
}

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
bool widest_min_search_available() { return false; }
std::int64_t min_position_widest(const double* x, std::int64_t n) { return min_position_scan(x, n); }

#endif

}  // namespace numerics_detail

std::int64_t min_position(const double* x, std::int64_t n) {
  if (n >= numerics_detail::kWidestMinSearchFrom && numerics_detail::widest_min_search_available())
    return numerics_detail::min_position_widest(x, n);
  if (n >= numerics_detail::kWideMinSearchFrom && numerics_detail::wide_min_search_available())
    return numerics_detail::min_position_wide(x, n);
  return numerics_detail::min_position_scan(x, n);
}

}  // namespace quorvant
