// The sub-step pass: tentative gas positions in one sweep over the gas
// arrays, and the overlap measure only when the sweep found an overlap.
// Every value is formed by the same expressions, in the same order, as the
// plain loop (separate multiplies and adds, no fused operations); the vector
// forms only handle four or eight particles at once. The arrays hold each
// component in a row of n values, so a group of particles' x, y and z come
// in three plain loads.
//
// The sweep keeps the measures in registers: it stores the positions and
// remembers whether any measure was negative. Overlaps are rare (one in
// thousands of passes), and only then is the measure formed again, with the
// same expressions from the stored positions, into d2 and counted.

#include "flight/substep.hpp"
#include "flight/substep_paths.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORVANT_X86_PASS 1
#endif

namespace quorvant::flight_detail {
namespace {

// Tentative positions of particles [j, n) one at a time; true when one of
// them overlaps.
bool plain_positions(const double* gas_pos, const double* gas_vel, std::int64_t j, std::int64_t n, double t,
                     const Vec3& ion, double contact_sq, double* tentative_gas) {
  const double ix = ion[0];
  const double iy = ion[1];
  const double iz = ion[2];
  bool overlap = false;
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
    overlap |= d < 0;
  }
  return overlap;
}

// The overlap measure of every particle from its stored tentative position
// (the expressions of the sweeps); returns the number of negative entries.
std::int64_t overlap_measures(const double* tentative_gas, std::int64_t n, const Vec3& ion, double contact_sq,
                              double* d2) {
  const double ix = ion[0];
  const double iy = ion[1];
  const double iz = ion[2];
  std::int64_t overlaps = 0;
  for (std::int64_t j = 0; j < n; ++j) {
    const double dx = tentative_gas[j] - ix;
    const double dy = tentative_gas[n + j] - iy;
    const double dz = tentative_gas[2 * n + j] - iz;
    const double d = ((dx * dx + dy * dy) + dz * dz) - contact_sq;
    d2[j] = d;
    overlaps += d < 0 ? 1 : 0;
  }
  return overlaps;
}

#if defined(QUORVANT_X86_PASS)
// Four particles per round with plain AVX multiplies, adds and subtracts, so
// the results equal the plain loop's bit for bit. Covers [0, done), done
// the largest multiple of four not above n; true when one of them overlaps.
__attribute__((target("avx"))) bool avx_positions(const double* gas_pos, const double* gas_vel, std::int64_t n,
                                                  double t, const Vec3& ion, double contact_sq, double* tentative_gas,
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
  // Lane-wise smallest measure: vminpd(d, m) gives m unless d < m, so a NaN
  // measure leaves it alone; some measure is negative exactly when some
  // lane of it is.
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
    const __m256d sum =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz));
    smallest = _mm256_min_pd(_mm256_sub_pd(sum, dsq), smallest);
  }
  done = j;
  return _mm256_movemask_pd(_mm256_cmp_pd(smallest, _mm256_setzero_pd(), _CMP_LT_OQ)) != 0;
}

// One round of eight particles from j with AVX-512, the lanes outside
// `lanes` neither read nor written; ORs into `negative` the lanes whose
// measure is negative.
[[gnu::always_inline]] inline __attribute__((target("avx512f"))) void avx512_round(
    const double* gas_pos, const double* gas_vel, std::int64_t n, std::int64_t j, __mmask8 lanes, __m512d tv,
    __m512d ix, __m512d iy, __m512d iz, __m512d dsq, double* tentative_gas, __mmask8& negative) {
  const __m512d gx = _mm512_add_pd(_mm512_mul_pd(tv, _mm512_maskz_loadu_pd(lanes, gas_vel + j)),
                                   _mm512_maskz_loadu_pd(lanes, gas_pos + j));
  const __m512d gy = _mm512_add_pd(_mm512_mul_pd(tv, _mm512_maskz_loadu_pd(lanes, gas_vel + n + j)),
                                   _mm512_maskz_loadu_pd(lanes, gas_pos + n + j));
  const __m512d gz = _mm512_add_pd(_mm512_mul_pd(tv, _mm512_maskz_loadu_pd(lanes, gas_vel + 2 * n + j)),
                                   _mm512_maskz_loadu_pd(lanes, gas_pos + 2 * n + j));
  _mm512_mask_storeu_pd(tentative_gas + j, lanes, gx);
  _mm512_mask_storeu_pd(tentative_gas + n + j, lanes, gy);
  _mm512_mask_storeu_pd(tentative_gas + 2 * n + j, lanes, gz);
  const __m512d dx = _mm512_sub_pd(gx, ix);
  const __m512d dy = _mm512_sub_pd(gy, iy);
  const __m512d dz = _mm512_sub_pd(gz, iz);
  const __m512d sum = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy)), _mm512_mul_pd(dz, dz));
  negative |= _mm512_mask_cmp_pd_mask(lanes, _mm512_sub_pd(sum, dsq), _mm512_setzero_pd(), _CMP_LT_OQ);
}

// Eight particles per round with AVX-512 (the same operations lane by lane),
// the last, partial round under a mask; true when one of them overlaps.
__attribute__((target("avx512f"))) bool avx512_positions(const double* gas_pos, const double* gas_vel, std::int64_t n,
                                                         double t, const Vec3& ion, double contact_sq,
                                                         double* tentative_gas) {
  const __m512d tv = _mm512_set1_pd(t);
  const __m512d ix = _mm512_set1_pd(ion[0]);
  const __m512d iy = _mm512_set1_pd(ion[1]);
  const __m512d iz = _mm512_set1_pd(ion[2]);
  const __m512d dsq = _mm512_set1_pd(contact_sq);
  __mmask8 negative = 0;
  std::int64_t j = 0;
  for (; j + 8 <= n; j += 8) avx512_round(gas_pos, gas_vel, n, j, 0xFF, tv, ix, iy, iz, dsq, tentative_gas, negative);
  if (j < n) {
    const __mmask8 lanes = static_cast<__mmask8>((1u << (n - j)) - 1);
    avx512_round(gas_pos, gas_vel, n, j, lanes, tv, ix, iy, iz, dsq, tentative_gas, negative);
  }
  return negative != 0;
}
#endif

}  // namespace

std::int64_t tentative_pass_by(VectorWidth width, const double* gas_pos, const double* gas_vel, std::int64_t n,
                               double t, const Vec3& ion_tentative, double contact_sq, double* tentative_gas,
                               double* d2) {
  bool overlap = false;
  std::int64_t done = 0;
#if defined(QUORVANT_X86_PASS)
  if (width == VectorWidth::avx512) {
    overlap = avx512_positions(gas_pos, gas_vel, n, t, ion_tentative, contact_sq, tentative_gas);
    done = n;
  } else if (width == VectorWidth::avx) {
    overlap = avx_positions(gas_pos, gas_vel, n, t, ion_tentative, contact_sq, tentative_gas, done);
  }
#else
  (void)width;
#endif
  const bool tail = plain_positions(gas_pos, gas_vel, done, n, t, ion_tentative, contact_sq, tentative_gas);
  if (!overlap && !tail) return 0;
  return overlap_measures(tentative_gas, n, ion_tentative, contact_sq, d2);
}

std::int64_t tentative_pass(const double* gas_pos, const double* gas_vel, std::int64_t n, double t,
                            const Vec3& ion_tentative, double contact_sq, double* tentative_gas, double* d2) {
  return tentative_pass_by(widest_vector_width(), gas_pos, gas_vel, n, t, ion_tentative, contact_sq, tentative_gas, d2);
}

}  // namespace quorvant::flight_detail
