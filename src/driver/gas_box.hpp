#pragma once
// The gas of a copy's box, as the set-up fills it: the mass that sizes the
// box, the number density of its molecules, and their mean mass. The set-up
// sizes the box with it and the summary reports it, so the summary's gas is
// the one the simulation flew.

#include "quorvant/parameters.hpp"

namespace quorvant {

struct GasBox {
  // kg. n mg for n = numel(few) molecules; with a mixture
  // (n - ninteger) mg + ninteger m(1), ninteger as given (the box's volume is
  // mass / density, 3L x L x L).
  double mass = 0;
  // Molecules per m^3: n over the box's volume, density / (mass / n), and
  // density / mg without a mixture.
  double number_density = 0;
  // kg, the number-weighted mean mass of the molecules flown: mg; with a
  // mixture the first fix(ninteger) of them are of species 2, mass m(1).
  double mean_mass = 0;
};

// NaN figures with a mixture when there is no molecule or no m(1); the
// set-up's inputs have passed check_preconditions, which refuses both.
GasBox gas_box(const ParameterRecord& params);

}  // namespace quorvant
