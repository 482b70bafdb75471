#pragma once
// General matrix product C = op(A) op(B) (alpha = 1, beta = 0), computed
// here with exactly the operations of the reference BLAS dgemm, in its order,
// so that every bit of C is what the reference library gives, NaN payloads
// and the sign of zero included, whatever BLAS the process has loaded:
//
//   A not transposed:  C(i,j) = +0, then for l = 1..k
//                      C(i,j) = (A(i,l) * op(B)(l,j)) + C(i,j)
//   A transposed:      t = +0, then for l = 1..k
//                      t = t + (A(l,i) * op(B)(l,j));  C(i,j) = t
//
// Every element starts from +0 (so a sum of negative zeros is +0), no zero
// element is skipped (zero times an infinity or a NaN makes a NaN in C), and
// the first operand written above is the first operand of the machine
// instruction: on x86-64 an operation on two NaNs gives the first one, so
// this decides which NaN comes out. (Elsewhere the plain operators are used:
// the same values, but which of two NaN operands comes out is then the
// compiler's choice.)
// The reference multiplies op(B)(l,j) (or the sum) by alpha = 1 first; that
// only quiets a signalling NaN, which the product or sum that follows quiets
// the same way, so it is left out.

#include <cstdint>

namespace quorvant {

namespace ordered {

// x * y and x + y with x as the instruction's first operand: the compiler may
// not swap the operands of these, as it may for the plain operators. The
// pair forms do the same in each of two lanes.
#if defined(__x86_64__)
using Pair = double __attribute__((vector_size(16)));
#if defined(__AVX__)
#define QUORVANT_ORDERED_OP(op, x, y, r) asm("v" op " %2, %1, %0" : "=x"(r) : "x"(x), "xm"(y))
#else
#define QUORVANT_ORDERED_OP(op, x, y, r) asm(op " %2, %0" : "=x"(r) : "0"(x), "xm"(y))
#endif
inline double mul(double x, double y) {
  double r;
  QUORVANT_ORDERED_OP("mulsd", x, y, r);
  return r;
}
inline double add(double x, double y) {
  double r;
  QUORVANT_ORDERED_OP("addsd", x, y, r);
  return r;
}
inline Pair mul(Pair x, Pair y) {
  Pair r;
  QUORVANT_ORDERED_OP("mulpd", x, y, r);
  return r;
}
inline Pair add(Pair x, Pair y) {
  Pair r;
  QUORVANT_ORDERED_OP("addpd", x, y, r);
  return r;
}
#undef QUORVANT_ORDERED_OP
inline Pair load_pair(const double* p) {
  Pair r;
  __builtin_memcpy(&r, p, sizeof r);
  return r;
}
inline void store_pair(double* p, Pair v) { __builtin_memcpy(p, &v, sizeof v); }
#else
inline double mul(double x, double y) { return x * y; }
inline double add(double x, double y) { return x + y; }
#endif

// R consecutive elements of a column of C for a transposed A: R sums, each
// from +0 in order of l, formed side by side.
template <int R>
inline void transposed_rows(const double* a, std::int64_t lda, const double* bj, std::int64_t step_l, std::int64_t k,
                            double* out) {
  double t[R] = {};
  for (std::int64_t l = 0; l < k; ++l) {
    const double blj = bj[l * step_l];
    for (int r = 0; r < R; ++r) t[r] = add(t[r], mul(a[l + r * lda], blj));
  }
  for (int r = 0; r < R; ++r) out[r] = t[r];
}

}  // namespace ordered

// C (m x n) = op(A) * op(B), op(A) m x k, op(B) k x n, all column-major with
// the given leading dimensions. k <= 0 gives a zero C; m <= 0 or n <= 0 does
// nothing. C must not overlap A or B. Each element is formed on its own, in
// the order above; only the order in which elements are formed (which does
// not change them) is chosen for speed: two rows at a time when A is not
// transposed, four independent sums at a time when it is.
inline void matrix_product(bool transpose_a, bool transpose_b, std::int64_t m, std::int64_t n, std::int64_t k,
                           const double* a, std::int64_t lda, const double* b, std::int64_t ldb, double* c,
                           std::int64_t ldc) {
  if (m <= 0 || n <= 0) return;
  if (k <= 0) {
    // The +0 every sum starts from; A and B (null for an empty operand) are not touched.
    for (std::int64_t j = 0; j < n; ++j)
      for (std::int64_t i = 0; i < m; ++i) c[i + j * ldc] = 0.0;
    return;
  }
  // op(B)(l, j) = bj[l * step_l]
  const std::int64_t step_l = transpose_b ? ldb : 1;
  for (std::int64_t j = 0; j < n; ++j) {
    double* cj = c + j * ldc;
    const double* bj = b + (transpose_b ? j : j * ldb);
    std::int64_t i = 0;
    if (!transpose_a) {
#if defined(__x86_64__)
      for (; i + 2 <= m; i += 2) {
        ordered::Pair s = {0.0, 0.0};
        for (std::int64_t l = 0; l < k; ++l) {
          const ordered::Pair blj = {bj[l * step_l], bj[l * step_l]};
          s = ordered::add(ordered::mul(ordered::load_pair(a + i + l * lda), blj), s);
        }
        ordered::store_pair(cj + i, s);
      }
#endif
      for (; i < m; ++i) {
        double s = 0.0;
        for (std::int64_t l = 0; l < k; ++l) s = ordered::add(ordered::mul(a[i + l * lda], bj[l * step_l]), s);
        cj[i] = s;
      }
    } else {
      for (; i + 4 <= m; i += 4) ordered::transposed_rows<4>(a + i * lda, lda, bj, step_l, k, cj + i);
      switch (m - i) {
        case 3:
          ordered::transposed_rows<3>(a + i * lda, lda, bj, step_l, k, cj + i);
          break;
        case 2:
          ordered::transposed_rows<2>(a + i * lda, lda, bj, step_l, k, cj + i);
          break;
        case 1:
          ordered::transposed_rows<1>(a + i * lda, lda, bj, step_l, k, cj + i);
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace quorvant
