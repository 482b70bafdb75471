#pragma once
// The force field of a large ion with a cut-off: the ion's atoms in cells of
// its body frame (built once, the ion is rigid); the Lennard-Jones term of
// the atoms within R of the molecule only; the ion-induced-dipole term of
// the atoms of cells near the molecule atom by atom, and of each far cell
// from its charge at the cell's centre of charge (docs/force_cutoff.md).
// The outputs are those of evaluate_force_field.

#include <cstdint>
#include <vector>

#include "collision/force_field.hpp"
#include "motion/ion_cells.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

// The grid of an ion: atoms_body 3 x nat (m) about any origin, q the
// force field's charges (length 1 or nat), radius R > 0 (m). Raises
// "quorvant:forceCutoff" (naming the input) for a radius that is not a
// positive finite number, or atoms or charges that are not finite.
CutoffGrid build_cutoff_grid(const std::vector<double>& atoms_body, const ArrayView& q, double radius);

// evaluate_force_field's outputs with the grid's cut-off. Each sum runs over
// the cells in order and the atoms of a cell in order, so the results are the
// same bits on every machine and thread. work.s holds the inverse square
// distances of the atoms of near cells, and for a far cell's atoms that of
// a distance none of them is below, (1 - kExpansionShare) |d_c|.
void evaluate_force_field_cutoff(const CutoffGrid& grid, const std::vector<double>& P, const Vec3& x,
                                 const ArrayView& w, const ArrayView& q, const GasSpecies& species, ForceTerms& out,
                                 ForceWork& work);

// The same field with the molecule in the ion's body frame, at y (m) from
// the ion's centre, formed only for the near atoms and the far cells: the
// Lennard-Jones force on the molecule, its dipole acceleration, and the
// torque on the ion of the forces on the molecule (their reaction on every
// atom, a far cell's at its centre of charge; m_p the molecule's mass), all
// in the body frame; and the least distance of the molecule from an atom
// (for a far cell, (1 - kExpansionShare) |d_c|, which none of its atoms is
// below). The cost per call grows with the near atoms and the cells, not
// with all the atoms.
struct BodyFrameForces {
  Vec3 F_lj{};         // N
  Vec3 a_dip{};        // m/s^2
  Vec3 tau{};          // N m
  double nearest = 0;  // m
};
void cutoff_forces_in_body_frame(const CutoffGrid& grid, const std::vector<double>& atoms_body, const Vec3& y,
                                 const ArrayView& q, const GasSpecies& species, double m_p, BodyFrameForces& out,
                                 ForceWork& work);

// The cut-off field of a molecule at x (m, space frame) about an ion centred
// at `centre` whose body frame turns to space by r: the force and the dipole
// acceleration in out.F_lj and out.a_dip (its per-atom rows are left empty),
// and the torque on the ion of the forces on the molecule (m_p its mass) in
// tau, all in the space frame.
void cutoff_forces_turned(const CutoffGrid& grid, const std::vector<double>& atoms_body, const Mat3& r,
                          const Vec3& centre, const Vec3& x, const ArrayView& q, const GasSpecies& species, double m_p,
                          ForceTerms& out, Vec3& tau, ForceWork& work);

}  // namespace quorvant
