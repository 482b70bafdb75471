#pragma once
// A hand-built trajectory-method encounter: a small rigid ion in the middle of
// a box, a few gas molecules placed by hand, and the parameter record that
// points at storage held here.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "collision/trajectory_state.hpp"
#include "motion/copy_state.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"
#include "support/gas_arrays.hpp"
#include "support/hosts.hpp"

namespace quorvant::testing {

inline ArrayView column_view(const std::vector<double>& v) {
  return ArrayView{v.data(), static_cast<std::int64_t>(v.size()), 1};
}

inline double norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
inline Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

struct TmFixture {
  static constexpr double kStep = 1e-15;   // timestep2
  static constexpr double kSphere = 1e-9;  // D
  static constexpr double kFar = 1.0;      // a wall event time beyond any encounter

  std::vector<double> A{0.0}, B{0.0}, q{1.0}, Ab{0.0}, Bb{0.0}, m{6.646e-27};
  std::vector<double> atom_ones;
  ParameterRecord params;
  CopyState state;
  RecordingHost host;

  // Three atoms around the centre of mass, ion in the middle of a
  // 3e-7 x 1e-7 x 1e-7 box; force coefficients all zero.
  TmFixture(const TmFixture&) = delete;
  TmFixture& operator=(const TmFixture&) = delete;
  TmFixture() {
    params.m_w = 1e-25;
    params.mg = 6.646e-27;
    params.m = ArrayView{m.data(), 1, 1};
    params.Force_const = 0;
    params.Force_constb = 0;
    params.mixture = 0;
    params.ninteger = 0;
    params.enhance = 0;
    params.stay_in_box = 1;
    params.t_finalb = 40 * kStep;
    params.multmax = 2;
    params.maxvel = 1e6;
    params.t_step_multi = 1.0;  // no gas advance unless a test asks for one
    params.timestep2 = kStep;
    params.to_surface = 0;
    params.velpotincrease = 1;
    set_coefficients();

    const std::vector<double> atoms{1.2e-10, 0, 0, -0.6e-10, 1.0e-10, 0, -0.6e-10, -1.0e-10, 0.3e-10};
    state.atoms_body = atoms;
    state.atoms_space = atoms;
    atom_ones.assign(3, 1.0);
    state.inv_inertia_body = {1e45, 0, 0, 0, 2e45, 0, 0, 0, 1.5e45};
    state.quat = {1, 0, 0, 0};
    state.ion_pos = {1.5e-7, 0.5e-7, 0.5e-7};
    state.ref_pos = state.ion_pos;
    state.unwrapped_pos = {1e-8, 2e-8, -3e-8};
    state.contact = kSphere;
    state.contact_sq = kSphere * kSphere;
  }

  void set_coefficients() {
    params.firstfactor = column_view(A);
    params.secondfactor = column_view(B);
    params.charge_value = column_view(q);
    params.firstfactorb = column_view(Ab);
    params.secondfactorb = column_view(Bb);
  }

  // Gas molecule at ion_pos + offset (call after the ion is placed).
  void add_gas(const Vec3& offset, const Vec3& vel) {
    testing::append_particle(
        state.gas_pos, Vec3{state.ion_pos[0] + offset[0], state.ion_pos[1] + offset[1], state.ion_pos[2] + offset[2]});
    testing::append_particle(state.gas_vel, vel);
  }

  // Box walls for the molecules added so far, and one far wall event.
  void close_box() {
    const std::int64_t n = static_cast<std::int64_t>(state.gas_pos.size() / 3);
    state.gas_radius.assign(static_cast<std::size_t>(n), 1e-10);
    state.wall_lo.assign(static_cast<std::size_t>(3 * n), 0.0);
    state.wall_hi.clear();
    for (std::int64_t j = 0; j < n; ++j) {
      state.wall_hi.push_back(3e-7);
      state.wall_hi.push_back(1e-7);
      state.wall_hi.push_back(1e-7);
    }
    state.gas_count = static_cast<double>(n);
    if (state.events.size() == 0) set_events({kFar}, {1}, {4});
  }

  void set_events(const std::vector<double>& times, const std::vector<double>& particles,
                  const std::vector<double>& walls) {
    const double n2 = static_cast<double>(state.gas_pos.size() / 3) * static_cast<double>(state.gas_pos.size() / 3);
    state.events.event_time = times;
    state.events.event_particle = particles;
    state.events.event_code.clear();
    for (double w : walls) state.events.event_code.push_back(n2 + w);
  }

  TrajectoryOutcome run(std::int64_t partner, double b, TrajectoryTrace* trace = nullptr, double E = 0) {
    return traced_trajectory_encounter(state, params, atom_ones, partner, FieldStep{E, b}, host, trace);
  }
};

}  // namespace quorvant::testing
