// The sub-step pass: tentative gas positions and the overlap measure in one
// sweep over the gas arrays. Every value is formed by the same expressions,
// in the same order, as the plain loop (separate multiplies and adds, no
// fused operations); the vector form only handles four particles at once.
// The arrays hold each component in a row of n values, so four particles'
// x, y and z come in three plain loads.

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
    const std::int64_t y = n + j;
    const std::int64_t z = 2 * n + j;
    const double gx = t * gas_vel[j] + gas_pos[j];
    const double gy = t * gas_vel[y] + gas_pos[y];
    const double gz = t * gas_vel[z] + gas_pos[z];
    tentative_gas[j] = gx;
    tentative_gas[y] = gy;
    tentative_gas[z] = gz;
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
// Four particles per round with plain AVX multiplies, adds and subtracts, so
// the results equal the plain loop's bit for bit.
__attribute__((target("avx"))) std::int64_t wide_pass(const double* gas_pos, const double* gas_vel,
                                                      std::int64_t n, double t, const Vec3& ion,
                                                      double contact_sq, double* tentative_gas, double* d2,
                                                      std::int64_t& done) {
  const __m256d tv = _mm256_set1_pd(t);
  const __m256d ix = _mm256_set1_pd(ion[0]);
  const __m256d iy = _mm256_set1_pd(ion[1]);
  const __m256d iz = _mm256_set1_pd(ion[2]);
  const __m256d dsq = _mm256_set1_pd(contact_sq);
  const double* px = gas_pos;
  const double* py = gas_pos + n;
  const double* pz = gas_pos + 2 * n;
  const double* vx = gas_vel;
  const double* vy = gas_vel + n;
  const double* vz = gas_vel + 2 * n;
  double* tx = tentative_gas;
  double* ty = tentative_gas + n;
  double* tz = tentative_gas + 2 * n;
  // Lane-wise smallest overlap measure (a NaN measure leaves it as it was):
  // overlaps are rare, so they are only counted when the pass found any.
  __m256d smallest = _mm256_set1_pd(__builtin_inf());
  std::int64_t j = 0;
  for (; j + 4 <= n; j += 4) {
    const __m256d gx = _mm256_add_pd(_mm256_mul_pd(tv, _mm256_loadu_pd(vx + j)), _mm256_loadu_pd(px + j));
    const __m256d gy = _mm256_add_pd(_mm256_mul_pd(tv, _mm256_loadu_pd(vy + j)), _mm256_loadu_pd(py + j));
    const __m256d gz = _mm256_add_pd(_mm256_mul_pd(tv, _mm256_loadu_pd(vz + j)), _mm256_loadu_pd(pz + j));
    _mm256_storeu_pd(tx + j, gx);
    _mm256_storeu_pd(ty + j, gy);
    _mm256_storeu_pd(tz + j, gz);
    const __m256d dx = _mm256_sub_pd(gx, ix);
    const __m256d dy = _mm256_sub_pd(gy, iy);
    const __m256d dz = _mm256_sub_pd(gz, iz);
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz));
    const __m256d d = _mm256_sub_pd(sum, dsq);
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
