#pragma once
// Moves the ion back toward the middle of the box when it nears a wall, and
// clears the gas particles it then overlaps.

#include <cstdint>
#include <vector>

#include "motion/copy_state.hpp"
#include "quorvant/host.hpp"

namespace quorvant {

// The gas arrays the box return works on (the copy's own, or the trajectory
// method's working copies). Passed by reference: a copy on the stack, built
// member by member and read back in wider loads, stalls the caller at every
// interval.
struct GasArrays {
  std::vector<double>& gas_pos;
  std::vector<double>& gas_vel;
  EventList& events;
  const std::vector<double>& wall_lo;
  const std::vector<double>& wall_hi;
  const std::vector<double>& gas_radius;
  double N;
  double contact_sq;
};

// Puts gas particle j (1-based) at a random place: coordinate k =
// low + draw_uniform() * (U_k - low), for x, y, z in that order.
void scatter_gas_particle(std::vector<double>& gas_pos, const std::vector<double>& wall_hi, std::int64_t j, double low);

// Scatters and reschedules every gas particle that overlaps P until none does.
// next is written after each scatter; next_from_start accumulates the change
// of the earliest event time. True when some particle was scattered.
bool clear_overlaps(const Vec3& P, double low, const GasArrays& gas, double& next, double& next_from_start,
                    HostServices& host);

// Flight loop's box return: P in/out. True when gas particles were scattered
// (and the event list changed).
bool return_to_box(Vec3& P, const GasArrays& gas, double& next, double& next_from_start, HostServices& host);

// Trajectory method's twin: s is set to 0 and accumulates like
// next_from_start; returns event_time(1) after the last scatter, or 0.
double return_to_box_in_encounter(Vec3& P, const GasArrays& gas, double& s, HostServices& host);

}  // namespace quorvant
