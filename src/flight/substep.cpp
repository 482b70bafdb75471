// The sub-step pass: tentative gas positions and the overlap measure in one
// sweep over the gas arrays. Every value is formed by the same expressions,
// in the same order, as the plain loop (separate multiplies and adds, no
// fused operations); the vector forms only handle several particles at once.

#include "flight/substep.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORVANT_X86_PASS 1
#endif

namespace quorvant::flight_detail {
namespace {

// Particles [j, n) one at a time.
std::int64_t plain_pass(const double* gas_pos, const double* gas_vel, std::int64_t j, std::int64_t n, double t,
                        const Vec3& ion, double contact_sq, double* tentative_gas, double* d2) {
  const double ix = ion[0];
  const double iy = ion[1];
  const double iz = ion[2];
  std::int64_t overlaps = 0;
  for (; j < n; ++j) {
    const std::int64_t c = 3 * j;
    const double gx = t * gas_vel[c] + gas_pos[c];
    const double gy = t * gas_vel[c + 1] + gas_pos[c + 1];
    const double gz = t * gas_vel[c + 2] + gas_pos[c + 2];
    tentative_gas[c] = gx;
    tentative_gas[c + 1] = gy;
    tentative_gas[c + 2] = gz;
    const double dx = gx - ix;
    const double dy = gy - iy;
    const double dz = gz - iz;
    const double d = ((dx * dx + dy * dy) + dz * dz) - contact_sq;
    d2[j] = d;
    overlaps += d < 0 ? 1 : 0;
  }
  return overlaps;
}

#if defined(QUORVANT_X86_PASS)
// Four particles per round: twelve consecutive doubles
// (x0 y0 z0 x1) (y1 z1 x2 y2) (z2 x3 y3 z3). Only plain AVX multiplies, adds
// and shuffles, so the results equal the plain loop's bit for bit.
__attribute__((target("avx"))) std::int64_t wide_pass(const double* gas_pos, const double* gas_vel,
                                                      std::int64_t n, double t, const Vec3& ion,
                                                      double contact_sq, double* tentative_gas, double* d2,
                                                      std::int64_t& done) {
  const double ix = ion[0];
  const double iy = ion[1];
  const double iz = ion[2];
  const __m256d tv = _mm256_set1_pd(t);
  const __m256d ion0 = _mm256_setr_pd(ix, iy, iz, ix);
  const __m256d ion1 = _mm256_setr_pd(iy, iz, ix, iy);
  const __m256d ion2 = _mm256_setr_pd(iz, ix, iy, iz);
  const __m256d dsq = _mm256_set1_pd(contact_sq);
  // Lane-wise smallest overlap measure (a NaN measure leaves it as it was):
  // overlaps are rare, so they are only counted when the pass found any.
  __m256d smallest = _mm256_set1_pd(__builtin_inf());
  std::int64_t j = 0;
  for (; j + 4 <= n; j += 4) {
    const std::int64_t c = 3 * j;
    const __m256d g0 = _mm256_add_pd(_mm256_mul_pd(tv, _mm256_loadu_pd(gas_vel + c)), _mm256_loadu_pd(gas_pos + c));
    const __m256d g1 =
        _mm256_add_pd(_mm256_mul_pd(tv, _mm256_loadu_pd(gas_vel + c + 4)), _mm256_loadu_pd(gas_pos + c + 4));
    const __m256d g2 =
        _mm256_add_pd(_mm256_mul_pd(tv, _mm256_loadu_pd(gas_vel + c + 8)), _mm256_loadu_pd(gas_pos + c + 8));
    _mm256_storeu_pd(tentative_gas + c, g0);
    _mm256_storeu_pd(tentative_gas + c + 4, g1);
    _mm256_storeu_pd(tentative_gas + c + 8, g2);
    const __m256d e0 = _mm256_sub_pd(g0, ion0);
    const __m256d e1 = _mm256_sub_pd(g1, ion1);
    const __m256d e2 = _mm256_sub_pd(g2, ion2);
    const __m256d s0 = _mm256_mul_pd(e0, e0);  // a0 b0 | c0 a1   (a = dx^2, b = dy^2, c = dz^2)
    const __m256d s1 = _mm256_mul_pd(e1, e1);  // b1 c1 | a2 b2
    const __m256d s2 = _mm256_mul_pd(e2, e2);  // c2 a3 | b3 c3
    const __m256d m0 = _mm256_blend_pd(s0, s1, 0b1100);          // a0 b0 | a2 b2
    const __m256d m1 = _mm256_permute2f128_pd(s0, s2, 0x21);     // c0 a1 | c2 a3
    const __m256d m2 = _mm256_blend_pd(s1, s2, 0b1100);          // b1 c1 | b3 c3
    const __m256d sx = _mm256_shuffle_pd(m0, m1, 0b1010);        // a0 a1 a2 a3
    const __m256d sy = _mm256_shuffle_pd(m0, m2, 0b0101);        // b0 b1 b2 b3
    const __m256d sz = _mm256_shuffle_pd(m1, m2, 0b1010);        // c0 c1 c2 c3
    const __m256d d = _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(sx, sy), sz), dsq);
    _mm256_storeu_pd(d2 + j, d);
    smallest = _mm256_min_pd(d, smallest);
  }
  done = j;
  alignas(32) double lane[4];
  _mm256_store_pd(lane, smallest);
  if (!(lane[0] < 0 || lane[1] < 0 || lane[2] < 0 || lane[3] < 0)) return 0;
  std::int64_t overlaps = 0;
  for (std::int64_t i = 0; i < j; ++i) overlaps += d2[i] < 0 ? 1 : 0;
  return overlaps;
}
#endif

}  // namespace

std::int64_t tentative_pass(const double* gas_pos, const double* gas_vel, std::int64_t n, double t,
                            const Vec3& ion_tentative, double contact_sq, double* tentative_gas, double* d2) {
  std::int64_t overlaps = 0;
  std::int64_t done = 0;
#if defined(QUORVANT_X86_PASS)
  if (__builtin_cpu_supports("avx")) {
    overlaps = wide_pass(gas_pos, gas_vel, n, t, ion_tentative, contact_sq, tentative_gas, d2, done);
  }
#endif
  return overlaps + plain_pass(gas_pos, gas_vel, done, n, t, ion_tentative, contact_sq, tentative_gas, d2);
}

}  // namespace quorvant::flight_detail
