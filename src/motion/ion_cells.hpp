#pragma once
// The rigid ion's atoms in cells of its body frame, for the force field cut
// off at a radius (collision/force_cutoff.hpp builds and reads the record; a
// copy keeps its own, built once, since the ion is rigid).

#include <cstdint>
#include <vector>

namespace quorvant {

enum class CellKind : std::uint8_t {
  expandable,  // charges of one sign, not all zero
  neutral,     // every charge zero: no dipole term
  exact,       // charges of both signs: always atom by atom
};

struct CutoffGrid {
  double radius = 0;                    // R, m; 0: no grid (the exact field)
  std::vector<std::int64_t> cell_from;  // cell c holds order[cell_from[c] .. cell_from[c + 1])
  std::vector<std::int64_t> order;      // 0-based atoms, by cell, ascending within a cell
  std::vector<double> weight;           // by order: q_j / Q_c (1 / n_c in a neutral cell)
  std::vector<double> charge;           // Q_c
  std::vector<double> centre;           // 3 per cell: the centre of charge (of the atoms, when neutral), body frame
  std::vector<double> reach;            // rho_c, m, with a margin for rounding
  // The least squared distance of the molecule from the cell's centre of
  // charge at which the cell is far: max((R + rho_c)^2, (rho_c / kExpansionShare)^2).
  std::vector<double> far_sq;
  std::vector<CellKind> kind;

  bool active() const { return radius > 0; }
  std::int64_t cells() const { return static_cast<std::int64_t>(charge.size()); }
};

}  // namespace quorvant
