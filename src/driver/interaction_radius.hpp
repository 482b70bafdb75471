#pragma once
// The radius of the interaction sphere around the ion, for the analysis of
// the encounter record (its cross section pi R^2).

#include "quorvant/parameters.hpp"

namespace quorvant {

// R = practdist * 1e-10 * enldom, in metres: the ion-gas contact distance D
// of every copy's set-up, at which a gas molecule enters an encounter in
// every mode (docs/encounters.md).
double interaction_radius(const ParameterRecord& params);

}  // namespace quorvant
