// Torque of the gas molecules on the ion. The per-atom reaction and its cross
// product with the atom's offset are formed in registers: written out to a
// small vector and read back as one wide load, they would wait for the
// stores to drain.

#include "collision/torque.hpp"

#include <cstddef>
#include <cstdint>

#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

// Atoms whose terms are summed as they come: a blocked sum of at most one
// block adds left to right from its first element.
constexpr std::size_t kOneBlock = 1024;

struct AtomTerm {
  double x, y, z;
};

inline AtomTerm atom_term(const double* lj, const double* dip, double m_p, const double* lj_sum, const double* dip_sum,
                          const double* r, std::size_t j, std::size_t nat) {
  const std::size_t jy = j + nat;
  const std::size_t jz = j + 2 * nat;
  const double fx = (-lj[j] - lj_sum[j]) - (m_p * dip[j] + dip_sum[j]);
  const double fy = (-lj[jy] - lj_sum[jy]) - (m_p * dip[jy] + dip_sum[jy]);
  const double fz = (-lj[jz] - lj_sum[jz]) - (m_p * dip[jz] + dip_sum[jz]);
  const double rx = r[3 * j];
  const double ry = r[3 * j + 1];
  const double rz = r[3 * j + 2];
  return AtomTerm{ry * fz - rz * fy, rz * fx - rx * fz, rx * fy - ry * fx};
}

}  // namespace

Vec3 gas_torque(const std::vector<double>& lj_atom, const std::vector<double>& dip_atom, double m_p,
                const std::vector<double>& lj_sum, const std::vector<double>& dip_sum,
                const std::vector<double>& atoms_space, std::vector<double>& terms) {
  const std::size_t nat = atoms_space.size() / 3;
  if (nat == 0) return Vec3{0.0, 0.0, 0.0};
  const double* lj = lj_atom.data();
  const double* dip = dip_atom.data();
  const double* ls = lj_sum.data();
  const double* ds = dip_sum.data();
  const double* r = atoms_space.data();
  if (nat <= kOneBlock) {
    const AtomTerm first = atom_term(lj, dip, m_p, ls, ds, r, 0, nat);
    double tx = first.x, ty = first.y, tz = first.z;
    for (std::size_t j = 1; j < nat; ++j) {
      const AtomTerm t = atom_term(lj, dip, m_p, ls, ds, r, j, nat);
      tx += t.x;
      ty += t.y;
      tz += t.z;
    }
    return Vec3{tx, ty, tz};
  }
  terms.resize(3 * nat);
  for (std::size_t j = 0; j < nat; ++j) {
    const AtomTerm t = atom_term(lj, dip, m_p, ls, ds, r, j, nat);
    terms[j] = t.x;
    terms[j + nat] = t.y;
    terms[j + 2 * nat] = t.z;
  }
  const auto n = static_cast<std::int64_t>(nat);
  return Vec3{blocked_sum(terms.data(), n), blocked_sum(terms.data() + nat, n), blocked_sum(terms.data() + 2 * nat, n)};
}

}  // namespace quorvant
