#pragma once
// The ways of running the sub-step pass: the plain loop, four particles at a
// time with AVX and eight at a time with AVX-512, the widest the processor
// has taken by tentative_pass. Every width gives the same bits; the
// equivalence tests and the benchmark call them one by one.

#include <cstdint>

#include "numerics/vector_width.hpp"
#include "quorvant/types.hpp"

namespace quorvant::flight_detail {

// tentative_pass at the given width; call only when
// vector_width_available(width).
std::int64_t tentative_pass_by(VectorWidth width, const double* gas_pos, const double* gas_vel, std::int64_t n,
                               double t, const Vec3& ion_tentative, double contact_sq, double* tentative_gas,
                               double* d2);

}  // namespace quorvant::flight_detail
