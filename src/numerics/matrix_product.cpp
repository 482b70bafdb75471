// General matrix product C = op(A) op(B) through the reference BLAS.

#include <algorithm>
#include <cstddef>

#include "numerics/numerics.hpp"

// Fortran calling convention: every argument goes by address, and the lengths of the two character
// arguments follow by value at the end.
extern "C" void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                       const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
                       const double* beta, double* c, const int* ldc, std::size_t transa_len,
                       std::size_t transb_len);

namespace quorvant {

void matrix_product(bool transpose_a, bool transpose_b, std::int64_t m, std::int64_t n, std::int64_t k,
                    const double* a, std::int64_t lda, const double* b, std::int64_t ldb, double* c,
                    std::int64_t ldc) {
  if (m <= 0 || n <= 0) return;
  // An empty inner dimension leaves sums of no terms. Only the first m entries of each column are
  // written: with m = 2, n = 2, ldc = 3 these are c[0], c[1], c[3] and c[4], and the padding at
  // c[2] keeps its value.
  if (k <= 0) {
    for (std::int64_t j = 0; j < n; ++j) std::fill(c + j * ldc, c + j * ldc + m, 0.0);
    return;
  }
  const char ta = transpose_a ? 'T' : 'N';
  const char tb = transpose_b ? 'T' : 'N';
  // The BLAS interface here takes int, so sizes and leading dimensions must fit in one.
  const int mi = static_cast<int>(m);
  const int ni = static_cast<int>(n);
  const int ki = static_cast<int>(k);
  // BLAS rejects a leading dimension below 1.
  const int la = static_cast<int>(std::max<std::int64_t>(lda, 1));
  const int lb = static_cast<int>(std::max<std::int64_t>(ldb, 1));
  const int lc = static_cast<int>(std::max<std::int64_t>(ldc, 1));
  const double alpha = 1.0;
  // With beta zero dgemm sets C without reading it, so c may be uninitialised on entry.
  const double beta = 0.0;
  dgemm_(&ta, &tb, &mi, &ni, &ki, &alpha, a, &la, b, &lb, &beta, c, &lc, 1, 1);
}

}  // namespace quorvant
