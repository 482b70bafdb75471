#pragma once
// The electric field along +x: constant, or a travelling wave read from a table.

#include "quorvant/parameters.hpp"

namespace quorvant {

// Field strength (V/m) at time t (s) and unwrapped ion position x (m).
double field_at(const ParameterRecord& params, double t, double x);

// The field over one event interval, as every contact model takes it: the
// strength E (V/m) for the rotation's torque, and b, half the ion's
// acceleration along x (m/s^2), for the centre of mass.
struct FieldStep {
  double E = 0;
  double b = 0;
};

}  // namespace quorvant
