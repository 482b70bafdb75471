// Gas wall events: the six wall times of a particle, the head of the event
// list, specular reflection and rescheduling.

#include "motion/events.hpp"

#include <algorithm>
#include <cmath>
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

namespace {

// Entries [first, end) of block b of the list's tail.
struct Block {
  std::size_t first;
  std::size_t end;
};
Block block_of(const EventIndex& index, std::size_t b) {
  const std::size_t first = 1 + b * index.block;
  return Block{first, std::min(first + index.block, index.entries)};
}

// The block length for a list of n entries: the square root of n rounded up
// to a multiple of 8, at least 8.
std::size_t block_length(std::size_t n) {
  std::size_t b = 8;
  while (b * b < n) b += 8;
  return b;
}

// The smallest time of the block by the minimum search: the time at the
// first smallest entry, or the block's first time, a NaN, when all are NaN.
double block_minimum(const EventList& events, Block block) {
  const double* x = events.event_time.data() + block.first;
  return x[min_position(x, static_cast<std::int64_t>(block.end - block.first)) - 1];
}

void swap_entries(EventList& events, std::size_t a, std::size_t b) {
  std::swap(events.event_time[a], events.event_time[b]);
  std::swap(events.event_particle[a], events.event_particle[b]);
  std::swap(events.event_code[a], events.event_code[b]);
}

// The reflection and the new time of the first entry's particle, which
// stays the first entry.
void reflect_first_entry(EventList& events, std::vector<double>& gas_vel, const std::vector<double>& gas_pos,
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
}

}  // namespace

void move_earliest_event_to_front(EventList& events) {
  const std::int64_t n = static_cast<std::int64_t>(events.size());
  if (n == 0) return;
  const std::size_t m = static_cast<std::size_t>(min_position(events.event_time.data(), n) - 1);
  if (m == 0) return;
  swap_entries(events, 0, m);
}

void index_events(const EventList& events, EventIndex& index) {
  const std::size_t n = events.size();
  index.block = block_length(n);
  index.entries = n;
  const std::size_t blocks = n > 1 ? (n - 2) / index.block + 1 : 0;
  index.block_min.resize(blocks);
  for (std::size_t b = 0; b < blocks; ++b) index.block_min[b] = block_minimum(events, block_of(index, b));
  index.valid = true;
}

void count_down_events(EventList& events, EventIndex& index, double t) {
  subtract_from_all(events.event_time.data(), static_cast<std::int64_t>(events.size()), t);
  if (!index.valid) return;
  if (!std::isfinite(t)) {
    index.valid = false;
    return;
  }
  subtract_from_all(index.block_min.data(), static_cast<std::int64_t>(index.block_min.size()), t);
}

void move_earliest_event_to_front(EventList& events, EventIndex& index) {
  const std::size_t n = events.size();
  if (n < index.from) {
    index.valid = false;
    move_earliest_event_to_front(events);
    return;
  }
  if (!index.valid || index.entries != n) index_events(events, index);
  if (n < 2) return;
  // The first block holding the smallest tail time holds its first entry,
  // and that entry is the block's first smallest.
  const std::size_t b = static_cast<std::size_t>(
      min_position(index.block_min.data(), static_cast<std::int64_t>(index.block_min.size())) - 1);
  const double tail_min = index.block_min[b];
  const double head = events.event_time[0];
  // The scan from the front keeps the head unless a tail time is smaller,
  // or the head is NaN and some tail time is not.
  if (std::isnan(tail_min) || !(std::isnan(head) || tail_min < head)) return;
  const Block block = block_of(index, b);
  const double* x = events.event_time.data() + block.first;
  const std::size_t m =
      block.first + static_cast<std::size_t>(min_position(x, static_cast<std::int64_t>(block.end - block.first)) - 1);
  if (!(events.event_time[m] == tail_min)) {
    // Not reached while the index describes the list; the full search then.
    index.valid = false;
    move_earliest_event_to_front(events);
    return;
  }
  swap_entries(events, 0, m);
  index.block_min[b] = block_minimum(events, block);
}

void reflect_at_next_wall(EventList& events, std::vector<double>& gas_vel, const std::vector<double>& gas_pos,
                          const std::vector<double>& wall_lo, const std::vector<double>& wall_hi, double N) {
  reflect_first_entry(events, gas_vel, gas_pos, wall_lo, wall_hi, N);
  move_earliest_event_to_front(events);
}

void reflect_at_next_wall(EventList& events, EventIndex& index, std::vector<double>& gas_vel,
                          const std::vector<double>& gas_pos, const std::vector<double>& wall_lo,
                          const std::vector<double>& wall_hi, double N) {
  reflect_first_entry(events, gas_vel, gas_pos, wall_lo, wall_hi, N);
  move_earliest_event_to_front(events, index);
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
