// Lennard-Jones and ion-induced-dipole forces between one gas molecule and
// every atom of the ion, and the choice of the molecule's gas species.

#include "quorvant/force_field.hpp"

#include <cmath>
#include <string>

#include "quorvant/host.hpp"
#include "quorvant/numerics.hpp"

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

}  // namespace

GasSpecies select_gas_species(const ParameterRecord& params, std::int64_t i) {
  GasSpecies species;
  const bool second = params.mixture == 1.0 && static_cast<double>(i) <= params.ninteger;
  if (second) {
    if (params.m.empty())
      host_raise_error("quorvant:emptyInput", "Quorvant: the gas masses m are empty, but the second gas species "
                                              "takes its mass from their first element");
    species.A = params.firstfactorb;
    species.B = params.secondfactorb;
    species.kappa = params.Force_constb;
    species.mass = params.m[1];
  } else {
    species.A = params.firstfactor;
    species.B = params.secondfactor;
    species.kappa = params.Force_const;
    species.mass = params.mg;
  }
  return species;
}

void evaluate_tm_forces(const std::vector<double>& P, const Vec3& x, const ArrayView& w, const ArrayView& q,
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
  work.u.resize(n);
  work.f.resize(2 * n);  // f in the first nat entries, t in the next nat: one 2-column operand
  work.h.resize(n);
  work.k.resize(n);
  work.c.resize(n3);
  work.e.resize(n3);
  out.lj_atom.resize(n3);
  out.dip_atom.resize(n3);

  double* d = work.d.data();
  double* s = work.s.data();
  double* u = work.u.data();
  double* f = work.f.data();
  double* t = f + n;
  double* h = work.h.data();
  double* k = work.k.data();
  double* c = work.c.data();
  double* e = work.e.data();
  double* lj = out.lj_atom.data();
  double* dip = out.dip_atom.data();
  const double* p = P.data();
  const double* wv = w.data;
  const double* qv = q.data;
  const double* av = species.A.data;
  const double* bv = species.B.data;
  const double kappa = species.kappa;
  double* dx_col = d;
  double* dy_col = d + n;
  double* dz_col = d + 2 * n;

  // Relative vectors (molecule to atom, row j = atom j), inverse square
  // distances, r^-6, the Lennard-Jones magnitude and the charge factors.
  auto per_atom = [&](auto wj, auto qj, auto aj, auto bj) {
    for (std::size_t j = 0; j < n; ++j) {
      const double dx = p[3 * j] - wj(j) * x[0];
      const double dy = p[3 * j + 1] - wj(j) * x[1];
      const double dz = p[3 * j + 2] - wj(j) * x[2];
      dx_col[j] = dx;
      dy_col[j] = dy;
      dz_col[j] = dz;
      const double sj = 1.0 / ((dx * dx + dy * dy) + dz * dz);
      const double uj = (sj * sj) * sj;
      s[j] = sj;
      u[j] = uj;
      f[j] = ((aj(j) - uj * bj(j)) * uj) * sj;
    }
    for (std::size_t j = 0; j < n; ++j) t[j] = (s[j] * std::sqrt(s[j])) * qj(j);
  };
  auto each = [](const double* v) { return [v](std::size_t j) { return v[j]; }; };
  auto strided = [](const double* v, std::int64_t stride) {
    return [v, stride](std::size_t j) { return v[static_cast<std::int64_t>(j) * stride]; };
  };
  if (sw == 1 && sq == 1 && sa == 1 && sb == 1)
    per_atom(each(wv), each(qv), each(av), each(bv));
  else
    per_atom(strided(wv, sw), strided(qv, sq), strided(av, sa), strided(bv, sb));

  // Totals F_lj = f d and G = t d, both 1 x nat by nat x 3 products, formed
  // together as d' [f t] (each element summed from zero in atom order).
  double totals[6];
  matrix_product(true, false, 3, 2, nat, d, nat, f, nat, totals, 3);
  out.F_lj = {totals[0], totals[1], totals[2]};
  const Vec3 G{totals[3], totals[4], totals[5]};

  // Projections h = d G.
  matrix_product(false, false, nat, 1, 3, d, nat, G.data(), 3, h, nat);

  for (std::size_t col = 0; col < 3; ++col) {
    const double* dc = d + col * n;
    double* ljc = lj + col * n;
    for (std::size_t j = 0; j < n; ++j) ljc[j] = f[j] * dc[j];
  }
  for (std::size_t j = 0; j < n; ++j) k[j] = ((s[j] * t[j]) * h[j]) * 3.0;
  for (std::size_t col = 0; col < 3; ++col) {
    const double Gc = G[col];
    double* cc = c + col * n;
    for (std::size_t j = 0; j < n; ++j) cc[j] = t[j] * Gc;
  }
  for (std::size_t col = 0; col < 3; ++col) {
    const double* dc = d + col * n;
    double* ec = e + col * n;
    for (std::size_t j = 0; j < n; ++j) ec[j] = k[j] * dc[j];
  }
  for (std::size_t i = 0; i < n3; ++i) dip[i] = (e[i] - c[i]) * kappa;
  for (std::size_t col = 0; col < 3; ++col) {
    const double sum_e = blocked_sum(e + col * n, nat);
    const double sum_c = blocked_sum(c + col * n, nat);
    out.a_dip[col] = (sum_e - sum_c) * kappa;
  }
}

}  // namespace quorvant
