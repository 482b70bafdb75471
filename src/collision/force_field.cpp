// Lennard-Jones and ion-induced-dipole forces between one gas molecule and
// every atom of the ion, and the choice of the molecule's gas species.

#include "collision/force_field.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "motion/modes.hpp"
#include "numerics/numerics.hpp"
#include "quorvant/host.hpp"

namespace quorvant {
namespace {

constexpr const char* kSizeError = "quorvant:forceFieldSize";

// Stride through a per-atom coefficient vector: 0 when one value serves every
// atom, 1 when there is one value per atom. Any other length is an error.
std::int64_t coefficient_stride(const ArrayView& v, std::int64_t nat, const char* what) {
  const std::int64_t n = v.numel();
  if (n == 1) return 0;
  if (n == nat) return 1;
  host_raise_error(kSizeError, std::string("Quorvant: the force-field ") + what + " has " + std::to_string(n) +
                                   " entries; it needs 1 or one per atom (" + std::to_string(nat) + ")");
}

// The column sums of e and c are blocked sums over the atoms: blocks of 1024
// summed left to right from their first element, block sums in order; from
// 4096 atoms on, chunks of four blocks as (b4 + b3) + (b2 + b1), chunk sums in
// order, the blocks left over summed among themselves and added last.
constexpr std::int64_t kSumBlock = 1024;
constexpr std::int64_t kSumChunk = 4 * kSumBlock;
constexpr std::int64_t kColumnSums = 6;  // e x, y, z, then c x, y, z

// The blocked sum of n elements from the sums of its blocks (block b at
// b_sums[b * stride]).
double combine_block_sums(const double* b_sums, std::int64_t stride, std::int64_t n) {
  if (n <= 0) return 0.0;
  const std::int64_t blocks = (n + kSumBlock - 1) / kSumBlock;
  auto in_order = [&](std::int64_t from, std::int64_t to) {
    double y = b_sums[from * stride];
    for (std::int64_t b = from + 1; b < to; ++b) y += b_sums[b * stride];
    return y;
  };
  if (n < kSumChunk) return in_order(0, blocks);
  auto chunk = [&](std::int64_t c) {
    const double* b = b_sums + 4 * c * stride;
    return (b[3 * stride] + b[2 * stride]) + (b[stride] + b[0]);
  };
  const std::int64_t chunks = n / kSumChunk;
  double y = chunk(0);
  for (std::int64_t c = 1; c < chunks; ++c) y += chunk(c);
  if (4 * chunks < blocks) y += in_order(4 * chunks, blocks);
  return y;
}

// The per-atom dipole and Lennard-Jones terms of atoms [from, to), six block
// sums started at the first atom (the atom's own value) and carried on in
// atom order, as six independent chains. Two atoms go through the SSE2 lanes
// at a time (the lane operations round exactly as the scalar ones); the
// chains are paired in the lanes (e_x, e_y), (e_z, c_x), (c_y, c_z) and take
// the first atom's terms before the second's.
void dipole_block(const double* d, const double* s, const double* f, const double* t, const double* h, const Vec3& G,
                  double kappa, std::size_t n, std::size_t from, std::size_t to, double* lj, double* dip,
                  double* sums) {
  const double* dx = d;
  const double* dy = d + n;
  const double* dz = d + 2 * n;
  double e_x = 0, e_y = 0, e_z = 0, c_x = 0, c_y = 0, c_z = 0;
  std::size_t j = from;
#if defined(__SSE2__)
  if (to - from >= 2) {
    const __m128d g0 = _mm_set1_pd(G[0]), g1 = _mm_set1_pd(G[1]), g2 = _mm_set1_pd(G[2]);
    const __m128d three = _mm_set1_pd(3.0), kap = _mm_set1_pd(kappa);
    __m128d acc_a = _mm_setzero_pd(), acc_b = _mm_setzero_pd(), acc_c = _mm_setzero_pd();
    for (; j + 2 <= to; j += 2) {
      const __m128d fj = _mm_loadu_pd(f + j), tj = _mm_loadu_pd(t + j);
      const __m128d kj = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(_mm_loadu_pd(s + j), tj), _mm_loadu_pd(h + j)), three);
      const __m128d djx = _mm_loadu_pd(dx + j), djy = _mm_loadu_pd(dy + j), djz = _mm_loadu_pd(dz + j);
      const __m128d ex = _mm_mul_pd(kj, djx), ey = _mm_mul_pd(kj, djy), ez = _mm_mul_pd(kj, djz);
      const __m128d cx = _mm_mul_pd(tj, g0), cy = _mm_mul_pd(tj, g1), cz = _mm_mul_pd(tj, g2);
      _mm_storeu_pd(lj + j, _mm_mul_pd(fj, djx));
      _mm_storeu_pd(lj + j + n, _mm_mul_pd(fj, djy));
      _mm_storeu_pd(lj + j + 2 * n, _mm_mul_pd(fj, djz));
      _mm_storeu_pd(dip + j, _mm_mul_pd(_mm_sub_pd(ex, cx), kap));
      _mm_storeu_pd(dip + j + n, _mm_mul_pd(_mm_sub_pd(ey, cy), kap));
      _mm_storeu_pd(dip + j + 2 * n, _mm_mul_pd(_mm_sub_pd(ez, cz), kap));
      const __m128d first_a = _mm_unpacklo_pd(ex, ey), second_a = _mm_unpackhi_pd(ex, ey);
      const __m128d first_b = _mm_unpacklo_pd(ez, cx), second_b = _mm_unpackhi_pd(ez, cx);
      const __m128d first_c = _mm_unpacklo_pd(cy, cz), second_c = _mm_unpackhi_pd(cy, cz);
      if (j == from) {
        acc_a = first_a, acc_b = first_b, acc_c = first_c;
      } else {
        acc_a = _mm_add_pd(acc_a, first_a), acc_b = _mm_add_pd(acc_b, first_b), acc_c = _mm_add_pd(acc_c, first_c);
      }
      acc_a = _mm_add_pd(acc_a, second_a), acc_b = _mm_add_pd(acc_b, second_b), acc_c = _mm_add_pd(acc_c, second_c);
    }
    e_x = _mm_cvtsd_f64(acc_a), e_y = _mm_cvtsd_f64(_mm_unpackhi_pd(acc_a, acc_a));
    e_z = _mm_cvtsd_f64(acc_b), c_x = _mm_cvtsd_f64(_mm_unpackhi_pd(acc_b, acc_b));
    c_y = _mm_cvtsd_f64(acc_c), c_z = _mm_cvtsd_f64(_mm_unpackhi_pd(acc_c, acc_c));
  }
#endif
  for (; j < to; ++j) {
    const double fj = f[j], tj = t[j];
    const double kj = ((s[j] * tj) * h[j]) * 3.0;
    const double ex = kj * dx[j], ey = kj * dy[j], ez = kj * dz[j];
    const double cx = tj * G[0], cy = tj * G[1], cz = tj * G[2];
    lj[j] = fj * dx[j];
    lj[j + n] = fj * dy[j];
    lj[j + 2 * n] = fj * dz[j];
    dip[j] = (ex - cx) * kappa;
    dip[j + n] = (ey - cy) * kappa;
    dip[j + 2 * n] = (ez - cz) * kappa;
    if (j == from) {
      e_x = ex, e_y = ey, e_z = ez, c_x = cx, c_y = cy, c_z = cz;
    } else {
      e_x += ex, e_y += ey, e_z += ez, c_x += cx, c_y += cy, c_z += cz;
    }
  }
  sums[0] = e_x, sums[1] = e_y, sums[2] = e_z, sums[3] = c_x, sums[4] = c_y, sums[5] = c_z;
}

void dipole_pass(const double* d, const double* s, const double* f, const double* t, const double* h, const Vec3& G,
                 double kappa, std::size_t n, double* lj, double* dip, double* block_sums) {
  const std::size_t block = static_cast<std::size_t>(kSumBlock);
  for (std::size_t from = 0, b = 0; from < n; from += block, ++b)
    dipole_block(d, s, f, t, h, G, kappa, n, from, std::min(n, from + block), lj, dip, block_sums + kColumnSums * b);
}

}  // namespace

GasSpecies select_gas_species(const ParameterRecord& params, std::int64_t i) {
  GasSpecies species;
  const bool second = is_second_species(params, i);
  if (second) {
    if (params.m.empty())
      host_raise_error("quorvant:emptyInput",
                       "Quorvant: the gas masses m are empty, but the second gas species "
                       "takes its mass from their first element");
    species.A = params.firstfactorb;
    species.B = params.secondfactorb;
    species.kappa = params.Force_constb;
    species.mass = params.m.element(1);
  } else {
    species.A = params.firstfactor;
    species.B = params.secondfactor;
    species.kappa = params.Force_const;
    species.mass = params.mg;
  }
  return species;
}

void evaluate_force_field(const std::vector<double>& P, const Vec3& x, const ArrayView& w, const ArrayView& q,
                          const GasSpecies& species, ForceTerms& out, ForceWork& work) {
  const std::int64_t nat = static_cast<std::int64_t>(P.size() / 3);
  const std::int64_t sw = coefficient_stride(w, nat, "atom weights (atom_ones)");
  const std::int64_t sq = coefficient_stride(q, nat, "charges (charge_value)");
  const std::int64_t sa = coefficient_stride(species.A, nat, "r^-8 coefficients (firstfactor/firstfactorb)");
  const std::int64_t sb = coefficient_stride(species.B, nat, "r^-14 coefficients (secondfactor/secondfactorb)");
  const std::size_t n = static_cast<std::size_t>(nat);
  const std::size_t n3 = 3 * n;

  work.d.resize(n3);
  work.s.resize(n);
  work.ft.resize(2 * n);  // f in the first nat entries, t in the next nat: one 2-column operand
  work.h.resize(n);
  out.lj_atom.resize(n3);
  out.dip_atom.resize(n3);

  double* d = work.d.data();
  double* s = work.s.data();
  double* f = work.ft.data();
  double* t = f + n;
  double* h = work.h.data();
  const double* p = P.data();
  const double* wv = w.data;
  const double* qv = q.data;
  const double* av = species.A.data;
  const double* bv = species.B.data;
  double* dx_col = d;
  double* dy_col = d + n;
  double* dz_col = d + 2 * n;

  // Relative vectors (molecule to atom, row j = atom j), inverse square
  // distances, r^-6, the Lennard-Jones magnitude and the charge factors of
  // atom j.
  auto per_atom = [&](auto wj, auto qj, auto aj, auto bj, std::size_t j) {
    const double dx = p[3 * j] - wj(j) * x[0];
    const double dy = p[3 * j + 1] - wj(j) * x[1];
    const double dz = p[3 * j + 2] - wj(j) * x[2];
    dx_col[j] = dx;
    dy_col[j] = dy;
    dz_col[j] = dz;
    const double sj = 1.0 / ((dx * dx + dy * dy) + dz * dz);
    const double uj = (sj * sj) * sj;
    s[j] = sj;
    f[j] = ((aj(j) - uj * bj(j)) * uj) * sj;
    t[j] = (sj * std::sqrt(sj)) * qj(j);
  };
  std::size_t first_scalar = 0;
#if defined(__SSE2__)
  // Two atoms at a time in the SSE2 lanes, the same operations in the same
  // order. A coefficient of stride 0 is the same value in both lanes.
  auto pair = [](const double* v, std::int64_t stride, std::size_t j) {
    return stride == 0 ? _mm_set1_pd(v[0]) : _mm_loadu_pd(v + j);
  };
  const __m128d x0 = _mm_set1_pd(x[0]), x1 = _mm_set1_pd(x[1]), x2 = _mm_set1_pd(x[2]);
  const __m128d one = _mm_set1_pd(1.0);
  for (; first_scalar + 2 <= n; first_scalar += 2) {
    const std::size_t j = first_scalar;
    const __m128d b0 = _mm_loadu_pd(p + 3 * j), b1 = _mm_loadu_pd(p + 3 * j + 2), b2 = _mm_loadu_pd(p + 3 * j + 4);
    const __m128d px = _mm_shuffle_pd(b0, b1, 2), py = _mm_shuffle_pd(b0, b2, 1), pz = _mm_shuffle_pd(b1, b2, 2);
    const __m128d wj = pair(wv, sw, j);
    const __m128d dx = _mm_sub_pd(px, _mm_mul_pd(wj, x0));
    const __m128d dy = _mm_sub_pd(py, _mm_mul_pd(wj, x1));
    const __m128d dz = _mm_sub_pd(pz, _mm_mul_pd(wj, x2));
    _mm_storeu_pd(dx_col + j, dx);
    _mm_storeu_pd(dy_col + j, dy);
    _mm_storeu_pd(dz_col + j, dz);
    const __m128d r2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
    const __m128d sj = _mm_div_pd(one, r2);
    const __m128d uj = _mm_mul_pd(_mm_mul_pd(sj, sj), sj);
    _mm_storeu_pd(s + j, sj);
    const __m128d lj_mag = _mm_sub_pd(pair(av, sa, j), _mm_mul_pd(uj, pair(bv, sb, j)));
    _mm_storeu_pd(f + j, _mm_mul_pd(_mm_mul_pd(lj_mag, uj), sj));
    _mm_storeu_pd(t + j, _mm_mul_pd(_mm_mul_pd(sj, _mm_sqrt_pd(sj)), pair(qv, sq, j)));
  }
#endif
  auto strided = [](const double* v, std::int64_t stride) {
    return [v, stride](std::size_t j) { return v[static_cast<std::int64_t>(j) * stride]; };
  };
  for (std::size_t j = first_scalar; j < n; ++j)
    per_atom(strided(wv, sw), strided(qv, sq), strided(av, sa), strided(bv, sb), j);

  // Totals F_lj = f d and G = t d, both 1 x nat by nat x 3 products, formed
  // together as d' [f t] (each element summed from zero in atom order).
  double totals[6];
  matrix_product(true, false, 3, 2, nat, d, nat, f, nat, totals, 3);
  out.F_lj = {totals[0], totals[1], totals[2]};
  const Vec3 G{totals[3], totals[4], totals[5]};

  // Projections h = d G.
  matrix_product(false, false, nat, 1, 3, d, nat, G.data(), 3, h, nat);

  // One pass for the per-atom forces lj_j = f_j d_j and dip_j = (e_j - c_j) kappa,
  // with c_j = t_j G and e_j = k_j d_j, k_j = ((s_j t_j) h_j) 3, and the block
  // sums of the six columns of e and c.
  const std::int64_t blocks = (nat + kSumBlock - 1) / kSumBlock;
  work.block_sums.resize(static_cast<std::size_t>(kColumnSums * blocks));
  dipole_pass(d, s, f, t, h, G, species.kappa, n, out.lj_atom.data(), out.dip_atom.data(), work.block_sums.data());

  const double* sums = work.block_sums.data();
  for (std::size_t col = 0; col < 3; ++col) {
    const double sum_e = combine_block_sums(sums + col, kColumnSums, nat);
    const double sum_c = combine_block_sums(sums + 3 + col, kColumnSums, nat);
    out.a_dip[col] = (sum_e - sum_c) * species.kappa;
  }
}

}  // namespace quorvant
