/*
 * Compares matrix_product with a plain triple loop on column-major arrays, with and without
 * transposing either operand. Equality is exact, so the product must add its terms in the same
 * order as the loop, not just reach a close value. The remaining tests cover padded storage and
 * empty dimensions.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

// Repeatable values of mixed sign and size, so that a different order of summation is likely to
// show in the last bits.
std::vector<double> filled(std::size_t n, double seed) {
  std::vector<double> v(n);
  for (std::size_t k = 0; k < n; ++k) v[k] = std::sin(seed + 1.3 * static_cast<double>(k)) * (1.0 + k % 5);
  return v;
}

// C(i, j) = sum over l of op(A)(i, l) op(B)(l, j), summed from 0 in order of l.
std::vector<double> hand_product(bool ta, bool tb, std::int64_t m, std::int64_t n, std::int64_t k,
                                 const std::vector<double>& a, std::int64_t lda, const std::vector<double>& b,
                                 std::int64_t ldb) {
  std::vector<double> c(static_cast<std::size_t>(m * n));
  for (std::int64_t j = 0; j < n; ++j)
    for (std::int64_t i = 0; i < m; ++i) {
      double s = 0.0;
      for (std::int64_t l = 0; l < k; ++l) {
        // Transposing swaps the roles of the indices, and the leading dimension then steps over i
        // instead of l.
        const double av = ta ? a[l + i * lda] : a[i + l * lda];
        const double bv = tb ? b[j + l * ldb] : b[l + j * ldb];
        s += av * bv;
      }
      c[i + j * m] = s;
    }
  return c;
}

TEST(MatrixProduct, MatchesHandLoopForEveryTransposeAndShape) {
  struct Shape {
    std::int64_t m, n, k;
  };
  const Shape shapes[] = {{3, 10, 3}, {3, 1, 3}, {1, 1, 5}, {4, 7, 2}, {3, 1000, 3}};
  for (const Shape& s : shapes)
    for (bool ta : {false, true})
      for (bool tb : {false, true}) {
        const std::int64_t lda = ta ? s.k : s.m;
        const std::int64_t ldb = tb ? s.n : s.k;
        const auto a = filled(static_cast<std::size_t>(s.m * s.k), 0.1);
        const auto b = filled(static_cast<std::size_t>(s.k * s.n), 2.0);
        // A preset that would spoil the result if the product added to C instead of overwriting
        // it.
        std::vector<double> c(static_cast<std::size_t>(s.m * s.n), -99.0);
        matrix_product(ta, tb, s.m, s.n, s.k, a.data(), lda, b.data(), ldb, c.data(), s.m);
        EXPECT_EQ(c, hand_product(ta, tb, s.m, s.n, s.k, a, lda, b, ldb))
            << s.m << "x" << s.n << "x" << s.k << " " << ta << tb;
      }
}

TEST(MatrixProduct, LeadingDimensionLargerThanRows) {
  // A is the top 2 x 3 of a 4 x 3 array; C is written into the top of a 5 x 2 array.
  const auto a = filled(12, 0.5);
  const auto b = filled(6, 1.5);
  std::vector<double> c(10, -7.0);
  matrix_product(false, false, 2, 2, 3, a.data(), 4, b.data(), 3, c.data(), 5);
  // The hand result is packed with 2 rows per column, so column j starts at 2 * j here but at 5 *
  // j in c.
  const auto want = hand_product(false, false, 2, 2, 3, a, 4, b, 3);
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) EXPECT_EQ(c[i + 5 * j], want[i + 2 * j]);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(c[i + 5 * j], -7.0);  // untouched
  }
}

TEST(MatrixProduct, EmptyInnerDimensionGivesZeros) {
  std::vector<double> c(6, -1.0);
  // An empty sum is 0, so C must still be written. The operands have no elements to read, which is
  // why null pointers are accepted.
  matrix_product(false, false, 3, 2, 0, nullptr, 3, nullptr, 0, c.data(), 3);
  EXPECT_EQ(c, std::vector<double>(6, 0.0));
}

TEST(MatrixProduct, EmptyResultTouchesNothing) {
  std::vector<double> c(3, -1.0);
  const auto a = filled(9, 0.0);
  // First no columns, then no rows: in both cases C has no elements, so the preset values must
  // survive.
  matrix_product(false, false, 3, 0, 3, a.data(), 3, nullptr, 3, c.data(), 3);
  matrix_product(false, false, 0, 1, 3, a.data(), 0, a.data(), 3, c.data(), 0);
  EXPECT_EQ(c, std::vector<double>(3, -1.0));
}

}  // namespace
}  // namespace quorvant
