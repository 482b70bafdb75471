#pragma once
// Small hand-made copy states for the flight and contact tests: a box [0, U],
// a few gas particles with their wall events, the ion, and a host that keeps
// the printed lines.

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "motion/copy_state.hpp"
#include "motion/events.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"
#include "support/gas_arrays.hpp"
#include "support/hosts.hpp"

namespace quorvant::testing {

struct Particle {
  Vec3 pos;
  Vec3 vel;
};

// A small sphere-mode world: a box [0, U], gas particles with their wall
// events, the ion at ion_pos with ion_vel.
struct World {
  CopyState state;
  std::vector<double> masses;
  ParameterRecord params;
  RecordingHost host;

  World(const Vec3& box, const std::vector<Particle>& gas, double contact, const Vec3& ion_pos, const Vec3& ion_vel,
        double gas_mass, double ion_mass) {
    const std::size_t n = gas.size();
    CopyState& s = state;
    for (const Particle& g : gas) {
      testing::append_particle(s.gas_pos, g.pos);
      testing::append_particle(s.gas_vel, g.vel);
      s.wall_lo.insert(s.wall_lo.end(), {0.0, 0.0, 0.0});
      s.wall_hi.insert(s.wall_hi.end(), box.begin(), box.end());
      s.gas_radius.push_back(1e-10);
    }
    s.gas_count = static_cast<double>(n);
    s.contact = contact;
    s.contact_sq = contact * contact;
    for (std::size_t i = 1; i <= n; ++i) {
      const WallTime w = wall_times(s.gas_pos, s.gas_vel, s.wall_lo, s.wall_hi, static_cast<std::int64_t>(i));
      if (std::isinf(w.t_min)) continue;
      s.events.event_time.push_back(w.t_min);
      s.events.event_particle.push_back(static_cast<double>(i));
      s.events.event_code.push_back(static_cast<double>(n * n) + w.wall);
    }
    move_earliest_event_to_front(s.events);
    s.ion_pos = s.ref_pos = ion_pos;
    s.ion_vel = s.mean_vel = ion_vel;
    masses.assign(n, gas_mass);
    params.m = ArrayView{masses.data(), 1, static_cast<std::int64_t>(n)};
    params.m_w = ion_mass;
  }
  World(const World&) = delete;

  Vec3 gas_pos(std::int64_t j) const { return column(state.gas_pos, j); }
  Vec3 gas_vel(std::int64_t j) const { return column(state.gas_vel, j); }
  // Particle j (1-based) of a gas array.
  static Vec3 column(const std::vector<double>& a, std::int64_t j) {
    return gas_vector(a, static_cast<std::size_t>(j - 1));
  }
};

// Sub-steps of 9e-14 s while more than that is left of an interval, then the rest.
inline std::vector<double> interval_times(double length) {
  constexpr double sub_step = 9e-14;
  std::vector<double> times;
  while (length > sub_step) {
    times.push_back(sub_step);
    length -= sub_step;
  }
  times.push_back(length);
  return times;
}

}  // namespace quorvant::testing
