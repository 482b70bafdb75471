#pragma once
// The run's mode switches, decoded in one place. A switch is on only when its
// input is exactly 1: 0, 2, -1 and NaN all leave it off.

#include <cstdint>

#include "quorvant/parameters.hpp"

namespace quorvant {

// caller 1: the ion is a rigid molecule of atoms; otherwise it is one sphere.
inline bool is_molecular(const ParameterRecord& params) { return params.caller == 1; }

// EHSS 1: molecular contacts follow the hard-sphere model; otherwise the
// trajectory method.
inline bool uses_hard_sphere_atoms(const ParameterRecord& params) { return params.EHSS == 1; }

// mixture 1: the gas holds a second species (the first ninteger molecules).
inline bool has_gas_mixture(const ParameterRecord& params) { return params.mixture == 1; }

// Gas molecule i (1-based) belongs to the second species.
inline bool is_second_species(const ParameterRecord& params, std::int64_t i) {
  return has_gas_mixture(params) && static_cast<double>(i) <= params.ninteger;
}

// Twave 1: the field is the travelling wave of Efieldmatrix; otherwise E_0.
inline bool uses_travelling_wave(const ParameterRecord& params) { return params.Twave == 1; }

// stay_in_box 1: the trajectory method returns the ion into the box.
inline bool keeps_ion_in_box(const ParameterRecord& params) { return params.stay_in_box == 1; }

// to_surface 1: a molecule joining a trajectory encounter is first backed
// off to the surface of the interaction sphere.
inline bool backs_off_to_surface(const ParameterRecord& params) { return params.to_surface == 1; }

}  // namespace quorvant
