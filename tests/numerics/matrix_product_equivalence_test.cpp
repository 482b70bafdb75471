// The in-house matrix product against the reference BLAS dgemm, every bit
// compared (NaN payloads and signs, signed zeros): the archive linked into
// the programs and, when it is installed, the machine's shared reference
// library, loaded privately.

#include <dlfcn.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/numerics.hpp"
#include "support/bitwise.hpp"

extern "C" void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                       const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
                       const double* beta, double* c, const int* ldc, std::size_t transa_len, std::size_t transb_len);

namespace quorvant {
namespace {

using Dgemm = decltype(&dgemm_);

// The values whose arithmetic has corners: zeros of both signs, infinities,
// NaNs with different signs and payloads (one signalling), subnormals, values
// whose products overflow or underflow.
const double kSpecials[] = {0.0,
                            -0.0,
                            INFINITY,
                            -INFINITY,
                            std::bit_cast<double>(0x7FF8000000000000ull),
                            std::bit_cast<double>(0xFFF8000000000000ull),
                            std::bit_cast<double>(0x7FF80000DEADBEEFull),
                            std::bit_cast<double>(0xFFF4000000000123ull),
                            4.9e-324,
                            -2.2e-308,
                            1.7e308,
                            -1e-300,
                            1.5};

// Marks storage the product must neither read into C nor write.
const double kPadding = std::bit_cast<double>(0x7FF0000000BADBADull);

struct Case {
  bool ta, tb;
  int m, n, k;
};

std::string describe(const Case& c) {
  return std::string(c.ta ? "T" : "N") + (c.tb ? "T" : "N") + " " + std::to_string(c.m) + "x" + std::to_string(c.n) +
         "x" + std::to_string(c.k);
}

// Every bit, NaNs included.
void expect_identical(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want[i]))
        << what << " element " << i << ": " << got[i] << " vs " << want[i];
}

// Operands stored with leading dimensions one larger than needed, the spare
// rows (and C's) holding kPadding; C starts as a NaN, which a product with
// beta = 0 must never pass on. value(matrix, row, column) gives each stored
// element of A ('a') and B ('b').
struct Operands {
  int lda, ldb, ldc;
  std::vector<double> a, b, c;
};

Operands make_operands(const Case& s, auto&& value) {
  Operands o;
  const int a_rows = s.ta ? s.k : s.m, a_cols = s.ta ? s.m : s.k;
  const int b_rows = s.tb ? s.n : s.k, b_cols = s.tb ? s.k : s.n;
  o.lda = a_rows + 1;
  o.ldb = b_rows + 1;
  o.ldc = s.m + 1;
  o.a.assign(static_cast<std::size_t>(o.lda) * std::max(a_cols, 1), kPadding);
  o.b.assign(static_cast<std::size_t>(o.ldb) * std::max(b_cols, 1), kPadding);
  o.c.assign(static_cast<std::size_t>(o.ldc) * s.n, kPadding);
  for (int j = 0; j < a_cols; ++j)
    for (int i = 0; i < a_rows; ++i) o.a[i + j * o.lda] = value('a', i, j);
  for (int j = 0; j < b_cols; ++j)
    for (int i = 0; i < b_rows; ++i) o.b[i + j * o.ldb] = value('b', i, j);
  for (int j = 0; j < s.n; ++j)
    for (int i = 0; i < s.m; ++i) o.c[i + j * o.ldc] = std::bit_cast<double>(0xFFF0000000C0FFEEull);
  return o;
}

std::vector<double> reference(Dgemm dgemm, const Case& s, Operands o) {
  const char ta = s.ta ? 'T' : 'N', tb = s.tb ? 'T' : 'N';
  const double one = 1.0, zero = 0.0;
  dgemm(&ta, &tb, &s.m, &s.n, &s.k, &one, o.a.data(), &o.lda, o.b.data(), &o.ldb, &zero, o.c.data(), &o.ldc, 1, 1);
  return o.c;
}

std::vector<double> in_house(const Case& s, Operands o) {
  matrix_product(s.ta, s.tb, s.m, s.n, s.k, o.a.data(), o.lda, o.b.data(), o.ldb, o.c.data(), o.ldc);
  return o.c;
}

// The machine's shared reference BLAS, loaded without joining the global
// symbol scope; null when it is not installed.
Dgemm shared_reference() {
  static void* handle = dlopen(QUORVANT_REF_BLAS_SHARED, RTLD_NOW | RTLD_LOCAL);
  return handle ? reinterpret_cast<Dgemm>(dlsym(handle, "dgemm_")) : nullptr;
}

void check_against_references(const Case& s, const Operands& o, const std::string& what) {
  const std::vector<double> got = in_house(s, o);
  expect_identical(got, reference(dgemm_, s, o), what + " (linked reference)");
  if (Dgemm shared = shared_reference()) expect_identical(got, reference(shared, s, o), what + " (shared reference)");
}

const bool kTransposes[] = {false, true};

// Where the build found the shared reference, it is compared with as well.
TEST(MatrixProductEquivalence, SharedReferenceLoadsWhereInstalled) {
  if (access(QUORVANT_REF_BLAS_SHARED, R_OK) != 0)
    GTEST_SKIP() << "no shared reference BLAS at " << QUORVANT_REF_BLAS_SHARED;
  EXPECT_NE(shared_reference(), nullptr) << dlerror();
}

// Every combination of special values in the four operands of a two-term
// dot product: which NaN survives each product and each sum, the sign of zero
// sums, Inf - Inf, overflow, underflow. Every element of C (five rows, so
// that each way of forming rows is used) is that dot product.
TEST(MatrixProductEquivalence, EveryPairOfSpecialTermsInEveryTransposeCase) {
  const std::size_t n = std::size(kSpecials);
  for (bool ta : kTransposes)
    for (bool tb : kTransposes) {
      const Case s{ta, tb, 5, 1, 2};
      for (std::size_t code = 0; code < n * n * n * n; ++code) {
        std::size_t rest = code;
        double v[4];
        for (double& x : v) {
          x = kSpecials[rest % n];
          rest /= n;
        }
        // A(i, l) = v[l], B(l, 0) = v[2 + l]
        const Operands o = make_operands(s, [&](char matrix, int row, int column) {
          if (matrix == 'a') return v[ta ? row : column];
          return v[2 + (tb ? column : row)];
        });
        check_against_references(s, o, describe(s) + " terms " + std::to_string(code));
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
}

// Random shapes and values, specials mixed in densely, for each transpose
// case; the shapes the simulation uses (3 x nat by 3 x 3 and its transpose,
// 3 x 3 by 3 x 1, nat x 3 by 3 x 1, 3 x nat' by nat x 2 and 3 x 3) among them.
TEST(MatrixProductEquivalence, RandomShapesWithSpecialValues) {
  quorvant::testing::SpecialValueDraw draw(20261224);
  const int shapes[][3] = {{3, 1, 3}, {3, 8, 3},    {8, 3, 3},    {3, 2, 8},    {3, 3, 8}, {1, 3, 8},
                           {8, 1, 3}, {3, 1000, 3}, {1000, 3, 3}, {3, 2, 1000}, {1, 1, 1}, {2, 5, 7},
                           {7, 4, 1}, {4, 4, 0},    {1, 1, 0},    {5, 9, 13}};
  for (const auto& shape : shapes)
    for (bool ta : kTransposes)
      for (bool tb : kTransposes)
        for (double rate : {0.0, 0.05, 0.5}) {
          const Case s{ta, tb, shape[0], shape[1], shape[2]};
          const Operands o = make_operands(
              s, [&](char, int, int) { return draw.chance(0.5) ? draw.any(1.0, rate) : draw.wide(2100); });
          check_against_references(s, o, describe(s) + " special rate " + std::to_string(rate));
          if (::testing::Test::HasFatalFailure()) return;
        }
}

// The call sites pass their shapes as constants, so the compiler unrolls the
// loops there; the unrolled code must keep the same order.
template <bool TA, int M, int N, int K>
void check_constant_shape(quorvant::testing::SpecialValueDraw& draw) {
  const Case s{TA, false, M, N, K};
  for (int trial = 0; trial < 200; ++trial) {
    Operands o = make_operands(s, [&](char, int, int) { return draw.any(1.0, 0.4); });
    std::vector<double> got = o.c;
    matrix_product(TA, false, M, N, K, o.a.data(), o.lda, o.b.data(), o.ldb, got.data(), o.ldc);
    expect_identical(got, reference(dgemm_, s, o), describe(s) + " constant shape");
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(MatrixProductEquivalence, ConstantShapesOfTheCallSites) {
  quorvant::testing::SpecialValueDraw draw(7);
  check_constant_shape<false, 3, 1, 3>(draw);
  check_constant_shape<false, 3, 8, 3>(draw);
  check_constant_shape<false, 8, 3, 3>(draw);
  check_constant_shape<false, 8, 1, 3>(draw);
  check_constant_shape<true, 3, 2, 8>(draw);
  check_constant_shape<true, 3, 3, 8>(draw);
  check_constant_shape<true, 1, 3, 8>(draw);
}

}  // namespace
}  // namespace quorvant
