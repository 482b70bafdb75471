#pragma once
// Torque of the gas molecules on the ion in a trajectory-method step.

#include <vector>

#include "quorvant/types.hpp"

namespace quorvant {

// tau = sum over atoms j of r_j x F_j, with r_j column j of atoms_space
// (3 x nat) and the reaction on atom j
//   F_j = (-lj_atom_j - lj_sum_j) - (m_p * dip_atom_j + dip_sum_j)
// (lj_atom, dip_atom, lj_sum, dip_sum nat x 3 column-major). Each component
// of tau is the blocked sum of the per-atom terms; terms is scratch for ions
// of more than one block of atoms.
Vec3 gas_torque(const std::vector<double>& lj_atom, const std::vector<double>& dip_atom, double m_p,
                const std::vector<double>& lj_sum, const std::vector<double>& dip_sum,
                const std::vector<double>& atoms_space, std::vector<double>& terms);

}  // namespace quorvant
