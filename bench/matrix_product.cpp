// The tiny matrix products of the simulation: the in-house product (inlined
// with the constant shapes of its call sites) against a call of the
// reference BLAS dgemm on the same operands. The time is per product.

#include <cmath>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "numerics/numerics.hpp"

extern "C" void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                       const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
                       const double* beta, double* c, const int* ldc, std::size_t transa_len, std::size_t transb_len);

namespace {

struct Operands {
  std::vector<double> a, b, c;
};

Operands operands(int m, int n, int k) {
  Operands o{std::vector<double>(static_cast<std::size_t>(m * k)), std::vector<double>(static_cast<std::size_t>(k * n)),
             std::vector<double>(static_cast<std::size_t>(m * n))};
  for (std::size_t i = 0; i < o.a.size(); ++i) o.a[i] = std::sin(0.3 * static_cast<double>(i) + 0.1);
  for (std::size_t i = 0; i < o.b.size(); ++i) o.b[i] = std::cos(0.7 * static_cast<double>(i));
  return o;
}

// op(A) is M x K (A stored K x M when transposed), B is K x N.
template <bool TA, int M, int N, int K>
void BM_InHouse(benchmark::State& state) {
  Operands o = operands(M, N, K);
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.a.data());
    benchmark::DoNotOptimize(o.b.data());
    quorvant::matrix_product(TA, false, M, N, K, o.a.data(), TA ? K : M, o.b.data(), K, o.c.data(), M);
    benchmark::ClobberMemory();
  }
}

template <bool TA, int M, int N, int K>
void BM_ReferenceDgemm(benchmark::State& state) {
  Operands o = operands(M, N, K);
  const char ta = TA ? 'T' : 'N', tb = 'N';
  const int m = M, n = N, k = K, lda = TA ? K : M, ldb = K, ldc = M;
  const double one = 1.0, zero = 0.0;
  for (auto _ : state) {
    dgemm_(&ta, &tb, &m, &n, &k, &one, o.a.data(), &lda, o.b.data(), &ldb, &zero, o.c.data(), &ldc, 1, 1);
    benchmark::ClobberMemory();
  }
}

// Inertia times angular velocity, impulse tensor times torque: 3x3 by 3x1.
BENCHMARK(BM_InHouse<false, 3, 1, 3>);
BENCHMARK(BM_ReferenceDgemm<false, 3, 1, 3>);
// Rotation of an 8-atom ion: atoms' (8 x 3) by R' (3 x 3), and R by atoms (3 x 8).
BENCHMARK(BM_InHouse<false, 8, 3, 3>);
BENCHMARK(BM_ReferenceDgemm<false, 8, 3, 3>);
BENCHMARK(BM_InHouse<false, 3, 8, 3>);
BENCHMARK(BM_ReferenceDgemm<false, 3, 8, 3>);
// Force field of an 8-atom ion: d' f (3 x 8 by 8 x 2) and d G (8 x 3 by 3 x 1).
BENCHMARK(BM_InHouse<true, 3, 2, 8>);
BENCHMARK(BM_ReferenceDgemm<true, 3, 2, 8>);
BENCHMARK(BM_InHouse<false, 8, 1, 3>);
BENCHMARK(BM_ReferenceDgemm<false, 8, 1, 3>);
// The same for a 1000-atom ion: the force-field totals and both rotation forms.
BENCHMARK(BM_InHouse<true, 3, 2, 1000>);
BENCHMARK(BM_ReferenceDgemm<true, 3, 2, 1000>);
BENCHMARK(BM_InHouse<false, 1000, 3, 3>);
BENCHMARK(BM_ReferenceDgemm<false, 1000, 3, 3>);
BENCHMARK(BM_InHouse<false, 3, 1000, 3>);
BENCHMARK(BM_ReferenceDgemm<false, 3, 1000, 3>);

}  // namespace

BENCHMARK_MAIN();
