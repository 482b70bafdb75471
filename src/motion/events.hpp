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

// The smallest time of every block of `block` entries after the first
// (entry 1 + b * block on): with it the earliest entry is found from the
// block minima and one block instead of the whole list. The block length
// is about the square root of the list's length, so that both searches are
// short. A block's
// minimum is NaN when every time in it is NaN. The index describes the list
// it was built from as long as only the functions below change that list,
// and the first entry in any way: whoever changes other entries otherwise
// (a contact, a box return) invalidates it, and the next use builds it
// again. The count-down keeps it exact: x - t with t a number never reverses
// the order of two times nor makes a number of a NaN, so the minimum of the
// counted-down block is the counted-down minimum.
// Lists shorter than kEventIndexFrom are searched whole: the vector search
// of a short list costs less than the index's three short searches.
inline constexpr std::size_t kEventIndexFrom = 512;

struct EventIndex {
  std::vector<double> block_min;
  std::size_t block = 0;    // entries per block
  std::size_t entries = 0;  // the list's length when built
  bool valid = false;
  std::size_t from = kEventIndexFrom;  // the shortest list it serves
};

// Builds the index of the list.
void index_events(const EventList& events, EventIndex& index);

// Counts every event time down by t, and the block minima with them (an
// infinite or NaN t invalidates the index instead).
void count_down_events(EventList& events, EventIndex& index, double t);

// move_earliest_event_to_front by the index, with the same result: the
// index must describe the list except perhaps for its first entry. Builds
// the index first when it is not valid (a list shorter than index.from
// gets none and is searched whole).
void move_earliest_event_to_front(EventList& events, EventIndex& index);

// Carries out the earliest event (a wall hit): reflects one velocity
// component of that particle and schedules its next hit.
void reflect_at_next_wall(EventList& events, std::vector<double>& gas_vel, const std::vector<double>& gas_pos,
                          const std::vector<double>& wall_lo, const std::vector<double>& wall_hi, double N);

// reflect_at_next_wall with the earliest entry found by the index (see
// move_earliest_event_to_front above).
void reflect_at_next_wall(EventList& events, EventIndex& index, std::vector<double>& gas_vel,
                          const std::vector<double>& gas_pos, const std::vector<double>& wall_lo,
                          const std::vector<double>& wall_hi, double N);

// Reschedules particle i (1-based) after its position or velocity changed.
void reschedule_particle(EventList& events, const std::vector<double>& gas_vel, const std::vector<double>& gas_pos,
                         const std::vector<double>& wall_lo, const std::vector<double>& wall_hi, double N, double i);

}  // namespace quorvant
