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
  work.f.resize(n);
  work.t.resize(n);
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
  double* t = work.t.data();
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

  // Relative vectors (molecule to atom), row j = atom j.
  for (std::int64_t j = 0; j < nat; ++j) {
    const double wj = wv[j * sw];
    d[j] = p[3 * j] - wj * x[0];
    d[j + nat] = p[3 * j + 1] - wj * x[1];
    d[j + 2 * nat] = p[3 * j + 2] - wj * x[2];
  }
  // Inverse square distances, r^-6 and the Lennard-Jones magnitude.
  for (std::int64_t j = 0; j < nat; ++j) {
    const double dx = d[j];
    const double dy = d[j + nat];
    const double dz = d[j + 2 * nat];
    s[j] = 1.0 / ((dx * dx + dy * dy) + dz * dz);
    u[j] = (s[j] * s[j]) * s[j];
    f[j] = ((av[j * sa] - u[j] * bv[j * sb]) * u[j]) * s[j];
  }
  matrix_product(false, false, 1, 3, nat, f, 1, d, nat, out.F_lj.data(), 1);
  for (std::size_t col = 0; col < 3; ++col)
    for (std::size_t j = 0; j < n; ++j) lj[j + col * n] = f[j] * d[j + col * n];

  // Field of the point charges at the molecule.
  for (std::int64_t j = 0; j < nat; ++j) t[j] = (s[j] * std::sqrt(s[j])) * qv[j * sq];
  Vec3 G{};
  matrix_product(false, false, 1, 3, nat, t, 1, d, nat, G.data(), 1);
  matrix_product(false, false, nat, 1, 3, d, nat, G.data(), 3, h, nat);
  for (std::size_t col = 0; col < 3; ++col)
    for (std::size_t j = 0; j < n; ++j) c[j + col * n] = t[j] * G[col];
  for (std::size_t j = 0; j < n; ++j) k[j] = ((s[j] * t[j]) * h[j]) * 3.0;
  for (std::size_t col = 0; col < 3; ++col)
    for (std::size_t j = 0; j < n; ++j) e[j + col * n] = k[j] * d[j + col * n];

  for (std::size_t col = 0; col < 3; ++col) {
    const double sum_e = blocked_sum(e + col * n, nat);
    const double sum_c = blocked_sum(c + col * n, nat);
    out.a_dip[col] = (sum_e - sum_c) * kappa;
  }
  for (std::size_t i = 0; i < n3; ++i) dip[i] = (e[i] - c[i]) * kappa;
}

}  // namespace quorvant
