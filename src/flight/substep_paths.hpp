#pragma once
// The ways of running the sub-step pass: the plain loop, four particles at a
// time with AVX and eight at a time with AVX-512, the widest the processor
// has taken by tentative_pass. Every way gives the same bits; the
// equivalence tests and the benchmark call them one by one.

#include <cstdint>

#include "quorvant/types.hpp"

namespace quorvant::flight_detail {

enum class PassWidth { plain, avx, avx512 };

// True when the processor runs that way (the plain loop always).
bool pass_width_available(PassWidth width);

// The widest way the processor runs.
PassWidth widest_pass_width();

// tentative_pass by the given way; call only when pass_width_available(width).
std::int64_t tentative_pass_by(PassWidth width, const double* gas_pos, const double* gas_vel, std::int64_t n,
                               double t, const Vec3& ion_tentative, double contact_sq, double* tentative_gas,
                               double* d2);

}  // namespace quorvant::flight_detail
