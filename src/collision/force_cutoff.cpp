// The cut-off force field of a large ion: cells of the body frame, the
// Lennard-Jones term within R, the dipole term of far cells from their
// charges at their centres of charge.

#include "collision/force_cutoff.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "motion/rotation.hpp"
#include "numerics/constants.hpp"
#include "quorvant/host.hpp"

namespace quorvant {
namespace {

// Computes the force between a rigid ion and one gas molecule, with far groups of atoms taken as
// single points. build_cutoff_grid sorts the atoms into cubic cells once and keeps for each cell a
// centre, a charge and the distance from which it counts as far. An evaluation makes two passes
// over the cells: the first sums the Lennard-Jones force F and the charge field G, the second
// needs the finished G for the dipole shares. Results per cell pass between them in
// work.cell_terms. One evaluation works on turned atoms, the other in the body frame, and
// cutoff_forces_turned wraps the latter.
constexpr const char* kCutoffError = "quorvant:forceCutoff";

// Gives the step with which data[j * step] serves both a single shared value (0) and one value per
// atom (1). A one-atom ion gets 0, which reads the same entry. No value follows the raise, so
// host_raise_error must not return.
std::int64_t stride_of(const ArrayView& v, std::int64_t nat, const char* what) {
  const std::int64_t n = v.numel();
  if (n == 1) return 0;
  if (n == nat) return 1;
  host_raise_error("quorvant:forceFieldSize", std::string("Quorvant: the force-field ") + what + " has " +
                                                  std::to_string(n) + " entries; it needs 1 or one per atom (" +
                                                  std::to_string(nat) + ")");
}

// The cell key of every atom: its cell's (ix, iy, iz) in one number, cells
// of edge `edge` from the lowest corner of the atoms.
std::vector<std::int64_t> cell_keys(const std::vector<double>& atoms, double edge) {
  // Needs at least one atom, because the lowest corner starts from atom 0; build_cutoff_grid
  // returns earlier for an empty ion.
  const std::size_t nat = atoms.size() / 3;
  double lo[3] = {atoms[0], atoms[1], atoms[2]};
  for (std::size_t j = 1; j < nat; ++j)
    for (std::size_t c = 0; c < 3; ++c) lo[c] = std::min(lo[c], atoms[3 * j + c]);
  std::vector<std::int64_t> index(3 * nat);
  std::int64_t span[3] = {1, 1, 1};
  for (std::size_t j = 0; j < nat; ++j)
    for (std::size_t c = 0; c < 3; ++c) {
      // Subtracting the corner keeps each index at 0 or above. With an edge of 2, an atom 5 above
      // the corner gets index 2, and the span becomes at least 3.
      index[3 * j + c] = static_cast<std::int64_t>(std::floor((atoms[3 * j + c] - lo[c]) / edge));
      span[c] = std::max(span[c], index[3 * j + c] + 1);
    }
  std::vector<std::int64_t> keys(nat);
  // Each index is below its span, so different cells get different keys. With spans 4, 3 and 2,
  // cell (1, 2, 1) gets (1 * 3 + 2) * 4 + 1 = 21.
  for (std::size_t j = 0; j < nat; ++j)
    keys[j] = (index[3 * j + 2] * span[1] + index[3 * j + 1]) * span[0] + index[3 * j];
  return keys;
}

// A cell's terms in ForceWork::cell_terms: the molecule to its centre of
// charge d, 1 / |d|^2, Q_c / |d|^3 and whether it is far (1) or not (0).
struct CellTerm {
  // Points into work.cell_terms and owns nothing, so resizing that vector invalidates it. The
  // const methods still hand out writable slots.
  double* v;
  double* d() const { return v; }
  double& s() const { return v[3]; }
  double& t() const { return v[4]; }
  bool far() const { return v[5] != 0; }
};
// The step from one cell's record to the next; it must cover the highest index CellTerm uses,
// which is 5.
constexpr std::size_t kCellTerms = 6;
// 1 / (1 - kExpansionShare)^2.
constexpr double kFarDistanceFactor = 1.0 / ((1.0 - kExpansionShare) * (1.0 - kExpansionShare));

// The inverse square distances of a far cell's atoms, read for the nearest
// atom, from a distance none of them is below: (1 - kExpansionShare) |d_c|.
void far_atom_distances(const CutoffGrid& grid, std::size_t from, std::size_t to, double s_cell, double* s) {
  // A lower bound on a distance is an upper bound on its inverse square, hence a factor above 1: a
  // share of 0.5 would give 4. The bound holds because far_sq admits a cell as far only when its
  // reach is at most kExpansionShare |d_c|.
  const double s_least = s_cell * kFarDistanceFactor;
  for (std::size_t i = from; i < to; ++i) s[grid.order[i]] = s_least;
}

}  // namespace

// The grid keeps the order, weights and centres but neither the atoms nor the single charges, so
// later evaluations must be given the same atoms and charges in the same order.
CutoffGrid build_cutoff_grid(const std::vector<double>& atoms_body, const ArrayView& q, double radius) {
  // Written as a negation so that a NaN radius fails too, since a comparison with NaN is false.
  if (!(radius > 0) || !std::isfinite(radius))
    host_raise_error(kCutoffError, "Quorvant: the force cut-off radius is " + std::to_string(radius) +
                                       " m; it must be a positive finite number");
  const std::int64_t nat = static_cast<std::int64_t>(atoms_body.size() / 3);
  const std::int64_t sq = stride_of(q, nat, "charges (charge_value)");
  // This test must come before cell_keys, where converting a NaN or infinite quotient to an
  // integer would be undefined.
  for (double v : atoms_body)
    if (!std::isfinite(v))
      host_raise_error(
          kCutoffError,
          "Quorvant: the force cut-off needs finite atom coordinates (DATA_atomsr), but one is " + std::to_string(v));
  for (std::int64_t j = 0; j < q.numel(); ++j)
    if (!std::isfinite(q.data[j]))
      host_raise_error(kCutoffError, "Quorvant: the force cut-off needs finite charges (charge_value), but charge " +
                                         std::to_string(j + 1) + " is " + std::to_string(q.data[j]));
  CutoffGrid grid;
  grid.radius = radius;
  // cell_from has one entry more than there are cells, so that cell c runs from cell_from[c] up to
  // but not including cell_from[c + 1]. An empty ion keeps just this 0.
  grid.cell_from.push_back(0);
  if (nat == 0) return grid;

  const std::vector<std::int64_t> keys = cell_keys(atoms_body, radius * kCellShare);
  grid.order.resize(static_cast<std::size_t>(nat));
  std::iota(grid.order.begin(), grid.order.end(), std::int64_t{0});
  // A stable sort leaves the atoms of one cell in their input order, which fixes the order of the
  // sums and with it their rounding.
  std::stable_sort(grid.order.begin(), grid.order.end(),
                   [&](std::int64_t a, std::int64_t b) { return keys[a] < keys[b]; });
  grid.weight.resize(static_cast<std::size_t>(nat));

  // Each turn takes one run of equal keys, so only occupied cells are stored and count below is at
  // least 1.
  for (std::size_t from = 0; from < grid.order.size();) {
    std::size_t to = from + 1;
    while (to < grid.order.size() && keys[grid.order[to]] == keys[grid.order[from]]) ++to;
    double total = 0;
    bool positive = false, negative = false;
    for (std::size_t i = from; i < to; ++i) {
      const double qj = q.data[grid.order[i] * sq];
      total += qj;
      positive = positive || qj > 0;
      negative = negative || qj < 0;
    }
    // Charges of both signs can nearly cancel, which would put a charge-weighted centre far
    // outside the cell, so such a cell is always summed atom by atom. With one sign the total
    // cannot cancel, and a neutral cell needs no charge centre.
    const CellKind kind = positive && negative   ? CellKind::exact
                          : positive || negative ? CellKind::expandable
                                                 : CellKind::neutral;
    const double count = static_cast<double>(to - from);
    Vec3 centre{0, 0, 0};
    for (std::size_t i = from; i < to; ++i) {
      const std::int64_t j = grid.order[i];
      // The weights of a cell sum to 1, up to rounding. Charges 0.1 and 0.3 give 0.25 and 0.75, so
      // the centre lies nearer the larger charge; a neutral cell would divide by zero here and
      // takes equal weights.
      grid.weight[i] = kind == CellKind::expandable ? q.data[j * sq] / total : 1.0 / count;
      for (std::size_t c = 0; c < 3; ++c) centre[c] += grid.weight[i] * atoms_body[3 * j + c];
    }
    double reach = 0;
    for (std::size_t i = from; i < to; ++i) {
      const std::int64_t j = grid.order[i];
      const double dx = atoms_body[3 * j] - centre[0];
      const double dy = atoms_body[3 * j + 1] - centre[1];
      const double dz = atoms_body[3 * j + 2] - centre[2];
      reach = std::max(reach, std::sqrt((dx * dx + dy * dy) + dz * dz));
    }
    // The centre is formed again from the turned atoms at every evaluation;
    // the margin covers the rounding of both.
    const double rho = reach * (1 + 1e-9) + 1e-9 * radius;
    grid.reach.push_back(rho);
    // Beyond radius + rho no atom of the cell is within the cut-off, so its Lennard-Jones term
    // vanishes; beyond rho / kExpansionShare the cell is small against its distance. Both must
    // hold, hence the maximum: radius 10, rho 2 and a share of 0.1 would give 12 and 20, so far_sq
    // would be 400.
    grid.far_sq.push_back(std::max((radius + rho) * (radius + rho), (rho / kExpansionShare) * (rho / kExpansionShare)));
    grid.charge.push_back(total);
    grid.centre.insert(grid.centre.end(), centre.begin(), centre.end());
    grid.kind.push_back(kind);
    grid.cell_from.push_back(static_cast<std::int64_t>(to));
    from = to;
  }
  return grid;
}

void evaluate_force_field_cutoff(const CutoffGrid& grid, const std::vector<double>& P, const Vec3& x,
                                 const ArrayView& w, const ArrayView& q, const GasSpecies& species, ForceTerms& out,
                                 ForceWork& work) {
  const std::int64_t nat = static_cast<std::int64_t>(P.size() / 3);
  if (static_cast<std::int64_t>(grid.order.size()) != nat)
    host_raise_error("quorvant:forceFieldSize", "Quorvant: the force cut-off's cells hold " +
                                                    std::to_string(grid.order.size()) + " atoms, but the ion has " +
                                                    std::to_string(nat));
  const std::int64_t sw = stride_of(w, nat, "atom weights (atom_ones)");
  const std::int64_t sq = stride_of(q, nat, "charges (charge_value)");
  const std::int64_t sa = stride_of(species.A, nat, "r^-8 coefficients (firstfactor/firstfactorb)");
  const std::int64_t sb = stride_of(species.B, nat, "r^-14 coefficients (secondfactor/secondfactorb)");
  const std::size_t n = static_cast<std::size_t>(nat);
  // The zeros matter: far cells write no lj_atom entries, and neutral far cells no dip_atom
  // entries either. Component k of atom j sits at j + k * n here, whereas P and work.d keep an
  // atom's three components together.
  out.lj_atom.assign(3 * n, 0.0);
  out.dip_atom.assign(3 * n, 0.0);
  // The rows of far atoms are not written and may hold values from an earlier call, so the second
  // pass must test far() before it reads them.
  work.d.resize(3 * n);  // by atom: row j = molecule to atom j
  work.s.resize(n);
  work.ft.resize(2 * n);  // f, then t
  double* d = work.d.data();
  double* s = work.s.data();
  double* f = work.ft.data();
  double* t = f + n;
  const double* p = P.data();
  const double cut_sq = grid.radius * grid.radius;

  const std::size_t cells = static_cast<std::size_t>(grid.cells());
  // Zeroing also clears the far marks of the previous call, because near cells do not write that
  // slot in this function.
  work.cell_terms.assign(kCellTerms * cells, 0.0);
  Vec3 F{0, 0, 0}, G{0, 0, 0};
  for (std::size_t c = 0; c < cells; ++c) {
    const std::size_t from = static_cast<std::size_t>(grid.cell_from[c]);
    const std::size_t to = static_cast<std::size_t>(grid.cell_from[c + 1]);
    const CellTerm cell{work.cell_terms.data() + kCellTerms * c};
    double* dc = cell.d();
    double c0 = 0, c1 = 0, c2 = 0;
    for (std::size_t i = from; i < to; ++i) {
      const std::size_t j = static_cast<std::size_t>(grid.order[i]);
      const double wj = w.data[static_cast<std::int64_t>(j) * sw];
      const double gi = grid.weight[i];
      // As the weights sum to 1, this is the cell's centre minus the molecule when each w is 1,
      // formed from the turned atoms and not from grid.centre.
      c0 += gi * (p[3 * j] - wj * x[0]);
      c1 += gi * (p[3 * j + 1] - wj * x[1]);
      c2 += gi * (p[3 * j + 2] - wj * x[2]);
    }
    dc[0] = c0, dc[1] = c1, dc[2] = c2;
    const double r_sq = (dc[0] * dc[0] + dc[1] * dc[1]) + dc[2] * dc[2];
    if (grid.kind[c] != CellKind::exact && r_sq >= grid.far_sq[c]) {
      cell.v[5] = 1;
      cell.s() = 1.0 / r_sq;
      // A neutral far cell adds nothing to F or G, so only its distances are left to fill in.
      // Those of a charged far cell are written in the second pass.
      if (grid.kind[c] == CellKind::neutral) {
        far_atom_distances(grid, from, to, cell.s(), s);
        continue;
      }
      // s sqrt(s) is 1 / |d|^3: at a distance of 2 it is 0.25 * 0.5 = 0.125.
      cell.t() = (cell.s() * std::sqrt(cell.s())) * grid.charge[c];
      for (std::size_t k = 0; k < 3; ++k) G[k] += cell.t() * dc[k];
      continue;
    }
    for (std::size_t i = from; i < to; ++i) {
      const std::int64_t j = grid.order[i];
      const double wj = w.data[j * sw];
      double* dj = d + 3 * j;
      for (std::size_t k = 0; k < 3; ++k) dj[k] = p[3 * j + k] - wj * x[k];
      const double sj = 1.0 / ((dj[0] * dj[0] + dj[1] * dj[1]) + dj[2] * dj[2]);
      // uj is r^-6, so the f below is A r^-8 - B r^-14. As d points from the molecule to the atom,
      // a positive f pulls the molecule towards the atom. The cut test sj * cut_sq > 1 means r <
      // R: with r = 2 and R = 3 it reads 2.25 > 1.
      const double uj = (sj * sj) * sj;
      s[j] = sj;
      // The Lennard-Jones term is cut at R (its potential shifted to zero there).
      f[j] = sj * cut_sq > 1.0 ? ((species.A.data[j * sa] - uj * species.B.data[j * sb]) * uj) * sj : 0.0;
      t[j] = (sj * std::sqrt(sj)) * q.data[j * sq];
      for (std::size_t k = 0; k < 3; ++k) {
        out.lj_atom[static_cast<std::size_t>(j) + k * n] = f[j] * dj[k];
        F[k] += f[j] * dj[k];
        G[k] += t[j] * dj[k];
      }
    }
  }

  // The dipole term: atom j's share kappa (3 s t (d.G) d - t G), a far cell's
  // from its centre of charge, spread over its atoms by their charges.
  Vec3 a{0, 0, 0};
  // A second pass is needed because the induced dipole follows the field of the whole ion: no
  // share can be formed until G holds the sum over the cells.
  for (std::size_t c = 0; c < cells; ++c) {
    const std::size_t from = static_cast<std::size_t>(grid.cell_from[c]);
    const std::size_t to = static_cast<std::size_t>(grid.cell_from[c + 1]);
    const CellTerm cell{work.cell_terms.data() + kCellTerms * c};
    if (cell.far()) {
      if (grid.kind[c] == CellKind::neutral) continue;
      const double* dc = cell.d();
      const double h = (dc[0] * G[0] + dc[1] * G[1]) + dc[2] * G[2];
      const double k3 = ((cell.s() * cell.t()) * h) * 3.0;
      Vec3 share;
      for (std::size_t k = 0; k < 3; ++k) {
        share[k] = k3 * dc[k] - cell.t() * G[k];
        a[k] += share[k];
      }
      const double s_least = cell.s() * kFarDistanceFactor;
      for (std::size_t i = from; i < to; ++i) {
        const std::size_t j = static_cast<std::size_t>(grid.order[i]);
        s[j] = s_least;
        // The weights sum to 1, so the rows of the cell's atoms add up to the share of the whole
        // cell.
        for (std::size_t k = 0; k < 3; ++k) out.dip_atom[j + k * n] = (grid.weight[i] * share[k]) * species.kappa;
      }
      continue;
    }
    for (std::size_t i = from; i < to; ++i) {
      const std::size_t j = static_cast<std::size_t>(grid.order[i]);
      const double* dj = d + 3 * j;
      const double h = (dj[0] * G[0] + dj[1] * G[1]) + dj[2] * G[2];
      const double kj = ((s[j] * t[j]) * h) * 3.0;
      for (std::size_t k = 0; k < 3; ++k) {
        const double share = kj * dj[k] - t[j] * G[k];
        out.dip_atom[j + k * n] = share * species.kappa;
        a[k] += share;
      }
    }
  }
  out.F_lj = F;
  // a was summed without kappa, while the per-atom rows already carry it, so the factor enters
  // each output once.
  for (std::size_t k = 0; k < 3; ++k) out.a_dip[k] = a[k] * species.kappa;
}

// Makes the same two passes, but takes the centres straight from the grid and packs the near atoms
// in visiting order, so the atoms of far cells are not touched. Only the atom count is checked:
// atoms_body and y must be in the frame the grid was built in, or the stored centres do not fit.
void cutoff_forces_in_body_frame(const CutoffGrid& grid, const std::vector<double>& atoms_body, const Vec3& y,
                                 const ArrayView& q, const GasSpecies& species, double m_p, BodyFrameForces& out,
                                 ForceWork& work) {
  const std::int64_t nat = static_cast<std::int64_t>(atoms_body.size() / 3);
  if (static_cast<std::int64_t>(grid.order.size()) != nat)
    host_raise_error("quorvant:forceFieldSize", "Quorvant: the force cut-off's cells hold " +
                                                    std::to_string(grid.order.size()) + " atoms, but the ion has " +
                                                    std::to_string(nat));
  const std::int64_t sq = stride_of(q, nat, "charges (charge_value)");
  const std::int64_t sa = stride_of(species.A, nat, "r^-8 coefficients (firstfactor/firstfactorb)");
  const std::int64_t sb = stride_of(species.B, nat, "r^-14 coefficients (secondfactor/secondfactorb)");
  const std::size_t cells = static_cast<std::size_t>(grid.cells());
  const double* r = atoms_body.data();
  const double cut_sq = grid.radius * grid.radius;
  // By cell: d_c, 1 / |d_c|^2, Q_c / |d_c|^3, far. By near atom (in cell
  // order): d_j, s_j, t_j and f_j in work.d, work.s and work.ft.
  work.cell_terms.resize(kCellTerms * cells);
  work.d.clear();
  work.s.clear();
  work.ft.clear();

  Vec3 F{0, 0, 0}, G{0, 0, 0}, tau{0, 0, 0};
  // The largest inverse square distance belongs to the nearest atom, so one square root at the end
  // is enough.
  double most_s = 0;
  for (std::size_t c = 0; c < cells; ++c) {
    const CellTerm cell{work.cell_terms.data() + kCellTerms * c};
    double* dc = cell.d();
    for (std::size_t k = 0; k < 3; ++k) dc[k] = grid.centre[3 * c + k] - y[k];
    const double r_sq = (dc[0] * dc[0] + dc[1] * dc[1]) + dc[2] * dc[2];
    cell.v[5] = grid.kind[c] != CellKind::exact && r_sq >= grid.far_sq[c] ? 1 : 0;
    if (cell.far()) {
      cell.s() = 1.0 / r_sq;
      most_s = std::max(most_s, cell.s() * kFarDistanceFactor);
      // With t = 0 a neutral far cell adds nothing to G, yet its distance has already counted
      // towards most_s.
      cell.t() = grid.kind[c] == CellKind::neutral ? 0.0 : (cell.s() * std::sqrt(cell.s())) * grid.charge[c];
      for (std::size_t k = 0; k < 3; ++k) G[k] += cell.t() * dc[k];
      continue;
    }
    for (std::int64_t i = grid.cell_from[c]; i < grid.cell_from[c + 1]; ++i) {
      const std::int64_t j = grid.order[static_cast<std::size_t>(i)];
      const Vec3 dj{r[3 * j] - y[0], r[3 * j + 1] - y[1], r[3 * j + 2] - y[2]};
      const double sj = 1.0 / ((dj[0] * dj[0] + dj[1] * dj[1]) + dj[2] * dj[2]);
      const double uj = (sj * sj) * sj;
      const double fj = sj * cut_sq > 1.0 ? ((species.A.data[j * sa] - uj * species.B.data[j * sb]) * uj) * sj : 0.0;
      const double tj = (sj * std::sqrt(sj)) * q.data[j * sq];
      most_s = std::max(most_s, sj);
      work.d.insert(work.d.end(), dj.begin(), dj.end());
      work.s.push_back(sj);
      // Two entries per near atom, t before f; the second pass reads them at 2 * near and 2 * near
      // + 1.
      work.ft.push_back(tj);
      work.ft.push_back(fj);
      for (std::size_t k = 0; k < 3; ++k) {
        F[k] += fj * dj[k];
        G[k] += tj * dj[k];
      }
    }
  }

  // The dipole shares, and the torque of every atom's force on the molecule
  // taken back on the ion: r_j x (-(lj_j + m_p dip_j)), a far cell's at its
  // centre of charge.
  Vec3 a{0, 0, 0};
  // Counts the near atoms in the order in which the first pass packed them. Both passes must visit
  // cells and atoms alike, and far cells must not advance it, or an atom would be given another's
  // terms.
  std::size_t near = 0;
  for (std::size_t c = 0; c < cells; ++c) {
    const CellTerm cell{work.cell_terms.data() + kCellTerms * c};
    if (cell.far()) {
      if (grid.kind[c] == CellKind::neutral) continue;
      const double* dc = cell.d();
      const double h = (dc[0] * G[0] + dc[1] * G[1]) + dc[2] * G[2];
      const double k3 = ((cell.s() * cell.t()) * h) * 3.0;
      Vec3 f;
      for (std::size_t k = 0; k < 3; ++k) {
        const double share = k3 * dc[k] - cell.t() * G[k];
        a[k] += share;
        // The dipole share is an acceleration, so m_p makes it a force, and the minus sign turns
        // the force on the molecule into its reaction on the ion. There is no Lennard-Jones part,
        // as the whole cell lies outside the cut-off.
        f[k] = -(m_p * (share * species.kappa));
      }
      // The arm starts at the origin of atoms_body, not at the molecule, so tau is the torque
      // about that origin.
      const Vec3 arm{grid.centre[3 * c], grid.centre[3 * c + 1], grid.centre[3 * c + 2]};
      const Vec3 turn = cross(arm, f);
      for (std::size_t k = 0; k < 3; ++k) tau[k] += turn[k];
      continue;
    }
    for (std::int64_t i = grid.cell_from[c]; i < grid.cell_from[c + 1]; ++i, ++near) {
      const std::int64_t j = grid.order[static_cast<std::size_t>(i)];
      const double* dj = work.d.data() + 3 * near;
      const double sj = work.s[near], tj = work.ft[2 * near], fj = work.ft[2 * near + 1];
      const double h = (dj[0] * G[0] + dj[1] * G[1]) + dj[2] * G[2];
      const double kj = ((sj * tj) * h) * 3.0;
      Vec3 f;
      for (std::size_t k = 0; k < 3; ++k) {
        const double share = kj * dj[k] - tj * G[k];
        a[k] += share;
        // fj is already a force and takes no mass, unlike the dipole part, which is an
        // acceleration.
        f[k] = -(fj * dj[k]) - m_p * (share * species.kappa);
      }
      const Vec3 arm{r[3 * j], r[3 * j + 1], r[3 * j + 2]};
      const Vec3 turn = cross(arm, f);
      for (std::size_t k = 0; k < 3; ++k) tau[k] += turn[k];
    }
  }
  out.F_lj = F;
  for (std::size_t k = 0; k < 3; ++k) out.a_dip[k] = a[k] * species.kappa;
  out.tau = tau;
  // A most_s of 0.25 gives a distance of 2. An ion without atoms leaves it at 0, and the distance
  // comes out infinite.
  out.nearest = 1 / std::sqrt(most_s);
}

// Turns the molecule into the body frame instead of turning the atoms to space, then turns the
// three resulting vectors back: four matrix products, however many atoms the ion has.
void cutoff_forces_turned(const CutoffGrid& grid, const std::vector<double>& atoms_body, const Mat3& r,
                          const Vec3& centre, const Vec3& x, const ArrayView& q, const GasSpecies& species, double m_p,
                          ForceTerms& out, Vec3& tau, ForceWork& work) {
  // The inverse of a rotation is its transpose, so r must be orthonormal; a scaled or drifted
  // matrix would distort both y and the forces turned back.
  const Mat3 r_t = {r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]};
  const Vec3 y = mat3_times(r_t, Vec3{x[0] - centre[0], x[1] - centre[1], x[2] - centre[2]});
  BodyFrameForces body;
  cutoff_forces_in_body_frame(grid, atoms_body, y, q, species, m_p, body, work);
  out.F_lj = mat3_times(r, body.F_lj);
  out.a_dip = mat3_times(r, body.a_dip);
  out.lj_atom.clear();
  out.dip_atom.clear();
  tau = mat3_times(r, body.tau);
}

}  // namespace quorvant
