// Gas wall events: the six wall times of a particle, the head of the event
// list, specular reflection and rescheduling.

#include "motion/events.hpp"

#include <limits>
#include <utility>

#include "numerics/numerics.hpp"

namespace quorvant {

WallTime wall_times(const std::vector<double>& gas_pos, const std::vector<double>& gas_vel,
                    const std::vector<double>& wall_lo, const std::vector<double>& wall_hi, std::int64_t i) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::size_t walls = static_cast<std::size_t>(3 * (i - 1));  // column i of the wall limits
  const std::size_t j = static_cast<std::size_t>(i - 1);
  // Order: lower x, y, z, then upper x, y, z.
  double times[6];
  for (std::size_t k = 0; k < 3; ++k) {
    const double x = gas_component(gas_pos, k, j);
    const double v = gas_component(gas_vel, k, j);
    double t_lo = (wall_lo[walls + k] - x) / v;
    if (t_lo <= 0 || v >= 0) t_lo = inf;
    double t_hi = (wall_hi[walls + k] - x) / v;
    if (t_hi <= 0 || v <= 0) t_hi = inf;
    times[k] = t_lo;
    times[k + 3] = t_hi;
  }
  const std::int64_t w = min_position(times, 6);
  return WallTime{times[w - 1], static_cast<int>(w)};
}

void move_earliest_event_to_front(EventList& events) {
  const std::int64_t n = static_cast<std::int64_t>(events.size());
  if (n == 0) return;
  const std::size_t m = static_cast<std::size_t>(min_position(events.event_time.data(), n) - 1);
  if (m == 0) return;
  std::swap(events.event_time[0], events.event_time[m]);
  std::swap(events.event_particle[0], events.event_particle[m]);
  std::swap(events.event_code[0], events.event_code[m]);
}

void reflect_at_next_wall(EventList& events, std::vector<double>& gas_vel, const std::vector<double>& gas_pos,
                          const std::vector<double>& wall_lo, const std::vector<double>& wall_hi, double N) {
  const double n_sq = N * N;
  const std::int64_t i = static_cast<std::int64_t>(events.event_particle[0]);
  const double w = events.event_code[0] - n_sq;
  const std::int64_t axis = static_cast<std::int64_t>(w > 3 ? w - 3 : w);
  double& v = gas_component(gas_vel, static_cast<std::size_t>(axis - 1), static_cast<std::size_t>(i - 1));
  v = 0 - v;
  const WallTime next = wall_times(gas_pos, gas_vel, wall_lo, wall_hi, i);
  events.event_code[0] = next.wall + n_sq;
  events.event_time[0] = next.t_min;
  move_earliest_event_to_front(events);
}

void reschedule_particle(EventList& events, const std::vector<double>& gas_vel, const std::vector<double>& gas_pos,
                         const std::vector<double>& wall_lo, const std::vector<double>& wall_hi, double N, double i) {
  const WallTime next = wall_times(gas_pos, gas_vel, wall_lo, wall_hi, static_cast<std::int64_t>(i));
  const double code = N * N + next.wall;
  for (std::size_t e = 0; e < events.size(); ++e) {
    if (events.event_particle[e] == i) {
      events.event_code[e] = code;
      events.event_time[e] = next.t_min;
      events.event_particle[e] = i;
    }
  }
  move_earliest_event_to_front(events);
}

}  // namespace quorvant
