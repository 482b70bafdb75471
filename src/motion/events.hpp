#pragma once
// Gas wall events: specular reflection at the box walls and rescheduling.

#include <cstdint>
#include <vector>

#include "motion/copy_state.hpp"

namespace quorvant {

struct WallTime {
  double t_min;  // earliest wall time, +Inf when none ahead
  int wall;      // 1..6: lower x, y, z, then upper x, y, z
};

// The six wall times of particle i (1-based) and the earliest of them.
WallTime wall_times(const std::vector<double>& gas_pos, const std::vector<double>& gas_vel,
                    const std::vector<double>& wall_lo, const std::vector<double>& wall_hi, std::int64_t i);

// Moves the earliest entry (minimum search, NaN skipped) to the front.
void move_earliest_event_to_front(EventList& events);

// Carries out the earliest event (a wall hit): reflects one velocity
// component of that particle and schedules its next hit.
void reflect_at_next_wall(EventList& events, std::vector<double>& gas_vel, const std::vector<double>& gas_pos,
                          const std::vector<double>& wall_lo, const std::vector<double>& wall_hi, double N);

// Reschedules particle i (1-based) after its position or velocity changed.
void reschedule_particle(EventList& events, const std::vector<double>& gas_vel, const std::vector<double>& gas_pos,
                         const std::vector<double>& wall_lo, const std::vector<double>& wall_hi, double N, double i);

}  // namespace quorvant
