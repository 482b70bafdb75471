// x(i) = x(i) - t over a whole vector: the count-down of the wall-event times
// at every advance of a copy. The AVX form subtracts four elements at a time
// and the AVX-512 form eight (its last round under a mask), with the same
// operation, element for element.

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORVANT_X86_SUBTRACT 1
#endif

#include "numerics/numerics.hpp"
#include "numerics/subtract_from_all_paths.hpp"

namespace quorvant {
namespace {

#if defined(QUORVANT_X86_SUBTRACT)
__attribute__((target("avx"))) std::int64_t subtract_avx(double* x, std::int64_t n, double t) {
  const __m256d tv = _mm256_set1_pd(t);
  std::int64_t k = 0;
  for (; k + 8 <= n; k += 8) {
    _mm256_storeu_pd(x + k, _mm256_sub_pd(_mm256_loadu_pd(x + k), tv));
    _mm256_storeu_pd(x + k + 4, _mm256_sub_pd(_mm256_loadu_pd(x + k + 4), tv));
  }
  return k;
}

__attribute__((target("avx512f"))) void subtract_avx512(double* x, std::int64_t n, double t) {
  const __m512d tv = _mm512_set1_pd(t);
  std::int64_t k = 0;
  for (; k + 8 <= n; k += 8) _mm512_storeu_pd(x + k, _mm512_sub_pd(_mm512_loadu_pd(x + k), tv));
  if (k < n) {
    const __mmask8 lanes = static_cast<__mmask8>((1u << (n - k)) - 1);
    _mm512_mask_storeu_pd(x + k, lanes, _mm512_sub_pd(_mm512_maskz_loadu_pd(lanes, x + k), tv));
  }
}
#endif

}  // namespace

namespace numerics_detail {

void subtract_from_all_by(VectorWidth width, double* x, std::int64_t n, double t) {
  std::int64_t k = 0;
#if defined(QUORVANT_X86_SUBTRACT)
  if (width == VectorWidth::avx512) {
    subtract_avx512(x, n, t);
    return;
  }
  if (width == VectorWidth::avx && n >= 8) k = subtract_avx(x, n, t);
#else
  (void)width;
#endif
  for (; k < n; ++k) x[k] = x[k] - t;
}

}  // namespace numerics_detail

void subtract_from_all(double* x, std::int64_t n, double t) {
  numerics_detail::subtract_from_all_by(widest_vector_width(), x, n, t);
}

}  // namespace quorvant
