#pragma once
// The electric field along +x: constant, or a travelling wave read from a table.

#include "quorvant/parameters.hpp"

namespace quorvant {

// Field strength (V/m) at time t (s) and unwrapped ion position x (m).
double field_at(const ParameterRecord& params, double t, double x);

}  // namespace quorvant
