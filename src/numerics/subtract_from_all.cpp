// x(i) = x(i) - t over a whole vector: the count-down of the wall-event times
// at every advance of a copy. The AVX form subtracts four elements at a time
// with the same operation, element for element.

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORVANT_X86_SUBTRACT 1
#endif

#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

#if defined(QUORVANT_X86_SUBTRACT)
__attribute__((target("avx"))) std::int64_t subtract_wide(double* x, std::int64_t n, double t) {
  const __m256d tv = _mm256_set1_pd(t);
  std::int64_t k = 0;
  for (; k + 8 <= n; k += 8) {
    _mm256_storeu_pd(x + k, _mm256_sub_pd(_mm256_loadu_pd(x + k), tv));
    _mm256_storeu_pd(x + k + 4, _mm256_sub_pd(_mm256_loadu_pd(x + k + 4), tv));
  }
  return k;
}
#endif

}  // namespace

void subtract_from_all(double* x, std::int64_t n, double t) {
  std::int64_t k = 0;
#if defined(QUORVANT_X86_SUBTRACT)
  if (n >= 8 && __builtin_cpu_supports("avx")) k = subtract_wide(x, n, t);
#endif
  for (; k < n; ++k) x[k] = x[k] - t;
}

}  // namespace quorvant
