#pragma once
// The count-down of a whole vector at a given vector width (see
// numerics/vector_width.hpp); subtract_from_all takes the widest. Every
// width gives the plain subtraction's bits; the test runs each.

#include <cstdint>

#include "numerics/vector_width.hpp"

namespace quorvant::numerics_detail {

// Call only when vector_width_available(width).
void subtract_from_all_by(VectorWidth width, double* x, std::int64_t n, double t);

}  // namespace quorvant::numerics_detail
