#pragma once
// The steps of the per-copy set-up that work on the gas placement and the
// first event list, kept apart so that each can be exercised on its own.

#include <cstdint>
#include <vector>

#include "motion/copy_state.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant::setup_detail {

// The three coordinate rows of the gas, column j belonging to molecule j.
struct Placement {
  std::vector<double> x, y, z;
};

// The velocity rows of one attempt and their squared speeds.
struct GasVelocities {
  std::vector<double> vx, vy, vz, e;
};

// One attempt: draws every velocity row (three of N, then with a mixture
// three of fix(ninteger) for species 2) and returns their temperature.
double draw_velocities(const ParameterRecord& params, std::int64_t n, GasVelocities& v);

// A molecule b closer than dia to an earlier molecule a (both as first
// placed, x0) is placed anew, uniformly in (0, 3L) x (0, L) x (0, L).
void repair_gas_pairs(const Placement& x0, Placement& p, double dia, double L, HostServices& host);

// A molecule first placed within D + dia/2 of the ion's start is pushed from
// its current place by between 2D and 3D along every axis, all up or all down.
void repair_near_ion(const Placement& x0, Placement& p, const Vec3& start, double D, double dia, HostServices& host);

// Keeps half a diameter h between every molecule and the walls of [0, 3L] x [0, L]^2.
void apply_wall_margin(Placement& p, double h, double L);

// The first event list from gas_pos, gas_vel, wall_lo and wall_hi; advances
// the gas to the first event and makes the times relative to it. Raises a
// host error when no molecule has a wall ahead.
EventList initial_events(CopyState& s, std::int64_t n, HostServices& host);

}  // namespace quorvant::setup_detail
