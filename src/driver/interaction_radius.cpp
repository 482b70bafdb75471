// The radius of the interaction sphere.

#include "driver/interaction_radius.hpp"

#include "numerics/constants.hpp"

namespace quorvant {

double interaction_radius(const ParameterRecord& params) { return params.practdist * kAngstrom * params.enldom; }

}  // namespace quorvant
