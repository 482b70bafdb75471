#pragma once
// Trajectory-method force field: Lennard-Jones and ion-induced-dipole terms
// between one gas molecule and every atom of the ion.

#include <cstdint>
#include <vector>

#include "quorvant/parameters.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

struct GasSpecies {
  ArrayView A;       // r^-8 coefficients (length 1 or nat)
  ArrayView B;       // r^-14 coefficients (length 1 or nat)
  double kappa = 0;  // dipole constant
  double mass = 0;   // kg
};

struct ForceTerms {
  Vec3 F_lj{};                   // total Lennard-Jones force on the molecule, N
  Vec3 a_dip{};                  // total dipole acceleration, m/s^2
  std::vector<double> lj_atom;   // nat x 3, column-major: row j = force from atom j
  std::vector<double> dip_atom;  // nat x 3, column-major: row j = atom j's share of a_dip
};

// Species 2 when is_second_species(params, i), else species 1 (i 1-based).
GasSpecies select_gas_species(const ParameterRecord& params, std::int64_t i);

// Reusable work arrays of evaluate_force_field (sized on first use).
struct ForceWork {
  std::vector<double> d;           // nat x 3 relative vectors
  std::vector<double> s;           // inverse square distances
  std::vector<double> ft;          // Lennard-Jones magnitudes f, then charge factors t (nat x 2)
  std::vector<double> h;           // projections d_j . G
  std::vector<double> block_sums;  // per-block partial sums of the six dipole columns
  std::vector<double> cell_terms;  // the cut-off field's terms per cell (collision/force_cutoff.cpp)
};

// P: 3 x nat absolute atom positions; x: molecule position; w: atom_ones
// (length 1 or nat); q: charge_value (length 1 or nat). Writes out.
void evaluate_force_field(const std::vector<double>& P, const Vec3& x, const ArrayView& w, const ArrayView& q,
                          const GasSpecies& species, ForceTerms& out, ForceWork& work);

}  // namespace quorvant
