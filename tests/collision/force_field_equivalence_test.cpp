// The force-field evaluation against a plain reference written here step by
// step (one array per quantity, the products through the matrix product, the
// totals through the blocked sum), on many random inputs with zeros,
// infinities, NaN payloads and extreme magnitudes mixed in: every output
// double must agree bit for bit.

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bitwise.hpp"

#include "collision/force_field.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

using testing::expect_same_bits;
using testing::SpecialValueDraw;

ArrayView column(const std::vector<double>& v) { return ArrayView{v.data(), static_cast<std::int64_t>(v.size()), 1}; }

// One value per atom or one for all.
double entry(const std::vector<double>& v, std::size_t j) { return v.size() == 1 ? v[0] : v[j]; }

struct Inputs {
  std::vector<double> P, w, q, A, B;
  Vec3 x{};
  double kappa = 0;
};

ForceTerms plain_forces(const Inputs& in) {
  const std::size_t n = in.P.size() / 3;
  const std::int64_t nat = static_cast<std::int64_t>(n);
  std::vector<double> d(3 * n), s(n), u(n), ft(2 * n), h(n), k(n), c(3 * n), e(3 * n);
  double* f = ft.data();
  double* t = ft.data() + n;
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t col = 0; col < 3; ++col) d[j + col * n] = in.P[3 * j + col] - entry(in.w, j) * in.x[col];
  for (std::size_t j = 0; j < n; ++j) {
    const double dx = d[j], dy = d[j + n], dz = d[j + 2 * n];
    s[j] = 1.0 / ((dx * dx + dy * dy) + dz * dz);
  }
  for (std::size_t j = 0; j < n; ++j) u[j] = (s[j] * s[j]) * s[j];
  for (std::size_t j = 0; j < n; ++j) f[j] = ((entry(in.A, j) - u[j] * entry(in.B, j)) * u[j]) * s[j];
  for (std::size_t j = 0; j < n; ++j) t[j] = (s[j] * std::sqrt(s[j])) * entry(in.q, j);

  ForceTerms out;
  double totals[6];  // F_lj and G as d' [f t]
  matrix_product(true, false, 3, 2, nat, d.data(), nat, f, nat, totals, 3);
  out.F_lj = {totals[0], totals[1], totals[2]};
  const Vec3 G{totals[3], totals[4], totals[5]};
  matrix_product(false, false, nat, 1, 3, d.data(), nat, G.data(), 3, h.data(), nat);

  out.lj_atom.resize(3 * n);
  out.dip_atom.resize(3 * n);
  for (std::size_t col = 0; col < 3; ++col)
    for (std::size_t j = 0; j < n; ++j) out.lj_atom[j + col * n] = f[j] * d[j + col * n];
  for (std::size_t j = 0; j < n; ++j) k[j] = ((s[j] * t[j]) * h[j]) * 3.0;
  for (std::size_t col = 0; col < 3; ++col)
    for (std::size_t j = 0; j < n; ++j) c[j + col * n] = t[j] * G[col];
  for (std::size_t col = 0; col < 3; ++col)
    for (std::size_t j = 0; j < n; ++j) e[j + col * n] = k[j] * d[j + col * n];
  for (std::size_t i = 0; i < 3 * n; ++i) out.dip_atom[i] = (e[i] - c[i]) * in.kappa;
  for (std::size_t col = 0; col < 3; ++col) {
    const double sum_e = blocked_sum(e.data() + col * n, nat);
    const double sum_c = blocked_sum(c.data() + col * n, nat);
    out.a_dip[col] = (sum_e - sum_c) * in.kappa;
  }
  return out;
}

// Trial kinds: realistic magnitudes (atoms a few angstrom around the
// molecule), sprinkled specials, values of any exponent (overflow of r^-14,
// underflow, cancellation in the totals), and a molecule sitting on an atom.
Inputs make_inputs(SpecialValueDraw& r, std::size_t nat, int kind, bool per_atom, bool many_specials) {
  // A few specials per array, or many (most totals then NaN).
  const double special = kind != 1 ? 0.0 : (many_specials ? 0.05 : 4.0 / (3.0 * static_cast<double>(nat) + 4.0));
  auto value = [&](double scale) { return kind == 2 ? r.wide(400) : r.any(scale, special); };
  Inputs in;
  in.P.resize(3 * nat);
  for (double& v : in.P) v = value(3e-10);
  for (double& v : in.x) v = value(3e-10);
  if (kind == 3 && nat > 0) {  // the molecule on atom 0: s = Inf there
    for (int col = 0; col < 3; ++col) in.x[col] = in.P[col];
  }
  const std::size_t m = per_atom ? nat : 1;
  in.w.resize(m);
  in.q.resize(m);
  in.A.resize(m);
  in.B.resize(m);
  for (double& v : in.w) v = r.chance(0.9) || kind == 3 ? 1.0 : value(1.0);
  for (double& v : in.q) v = value(0.3);
  for (double& v : in.A) v = kind == 2 ? r.wide(400) : r.any(1e-77, special);
  for (double& v : in.B) v = kind == 2 ? r.wide(400) : r.any(1e-136, special);
  in.kappa = kind == 1 && r.chance(0.2) ? r.any(1e-30, 1.0) : value(1e-30);
  return in;
}

TEST(ForceFieldEquivalence, MatchesThePlainStepsBitForBit) {
  // 7000 leaves three blocks after its chunk, summed among themselves first.
  const std::size_t atom_counts[] = {0, 1, 2, 3, 7, 100, 1023, 1024, 1025, 4096, 5000, 7000, 9000};
  SpecialValueDraw r(9182736);
  ForceWork shared;
  for (std::size_t nat : atom_counts) {
    // One work record for the trials of a size, another reused across sizes:
    // leftovers of an earlier call must not leak into the next.
    ForceWork local;
    for (int trial = 0; trial < 16; ++trial) {
      ForceWork& work = trial < 8 ? local : shared;
      const int kind = trial % 4;
      const bool per_atom = (trial / 4) % 2 == 0;
      const Inputs in = make_inputs(r, nat, kind, per_atom, trial % 8 == 1);
      const std::string where = "nat " + std::to_string(nat) + " trial " + std::to_string(trial);
      const GasSpecies species{column(in.A), column(in.B), in.kappa, 1.0};

      ForceTerms got;
      if (trial % 3 == 0) got.lj_atom.assign(11, 1.0);  // stale contents of another size
      evaluate_force_field(in.P, in.x, column(in.w), column(in.q), species, got, work);
      const ForceTerms want = plain_forces(in);

      expect_same_bits(got.F_lj.data(), want.F_lj.data(), 3, where + " F_lj");
      expect_same_bits(got.a_dip.data(), want.a_dip.data(), 3, where + " a_dip");
      ASSERT_EQ(got.lj_atom.size(), want.lj_atom.size()) << where;
      ASSERT_EQ(got.dip_atom.size(), want.dip_atom.size()) << where;
      expect_same_bits(got.lj_atom.data(), want.lj_atom.data(), want.lj_atom.size(), where + " lj_atom");
      expect_same_bits(got.dip_atom.data(), want.dip_atom.data(), want.dip_atom.size(), where + " dip_atom");
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace quorvant
