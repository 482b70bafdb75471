#pragma once
// The sub-step pass of the flight loop: the tentative end of a free flight by
// t for the ion and every gas particle, and the overlap measure at that end.
// Shared by the flight routine and its benchmark.

#include <cstdint>

#include "numerics/constants.hpp"
#include "quorvant/types.hpp"

namespace quorvant::flight_detail {

// Ion position after a free flight by t under the acceleration 2b along x:
// x = (t_squared*b + t*vx) + x, y = t*vy + y, z = t*vz + z, with
// t_squared = t*t formed by the caller.
inline Vec3 advanced_ion_position(const Vec3& pos, const Vec3& vel, double t, double t_squared, double b) {
  return Vec3{(t_squared * b + t * vel[0]) + pos[0], t * vel[1] + pos[1], t * vel[2] + pos[2]};
}

// One pass over the n gas particles (n x 3 arrays by component, the layout
// of the copy's gas arrays): tentative_gas = t*gas_vel + gas_pos, and the
// overlap measure d2(j) = ((dx*dx + dy*dy) + dz*dz) - contact_sq with d =
// tentative gas j - ion_tentative. Returns the number of negative d2 entries
// (the overlaps). d2 is written only when that number is not 0: most passes
// find no overlap, and nothing reads the measure then.
std::int64_t tentative_pass(const double* gas_pos, const double* gas_vel, std::int64_t n, double t,
                            const Vec3& ion_tentative, double contact_sq, double* tentative_gas, double* d2);

}  // namespace quorvant::flight_detail
