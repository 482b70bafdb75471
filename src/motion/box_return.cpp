// Box return: the ion jumps back toward the middle of the box when it nears a
// wall, and the gas particles it then overlaps are scattered and rescheduled.

#include "motion/box_return.hpp"

#include <vector>

#include "motion/events.hpp"
#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"
#include "numerics/random.hpp"

namespace quorvant {
namespace {

// Rounds of scattering after which the contact sphere is taken as impossible
// to clear in this box.
constexpr long kMaxClearRounds = 1000000;

// Squared distance of gas particle j (0-based) from P, less D^2.
inline double overlap_measure(const std::vector<double>& gas_pos, std::size_t j, const Vec3& P, double contact_sq) {
  const double dx = gas_component(gas_pos, 0, j) - P[0];
  const double dy = gas_component(gas_pos, 1, j) - P[1];
  const double dz = gas_component(gas_pos, 2, j) - P[2];
  return ((dx * dx + dy * dy) + dz * dz) - contact_sq;
}

// Moves P back into the middle part of the box; true when it was moved.
bool jump_back(Vec3& P, const std::vector<double>& wall_hi) {
  const double ux = wall_hi[0];
  const double uy = wall_hi[1];
  const double uz = wall_hi[2];
  bool moved = false;
  if (P[0] >= 0.9 * ux) {
    P[0] = 0.2 * ux;
    moved = true;
  } else if (P[0] < 0.1 * ux) {
    P[0] = 0.6 * ux;
    moved = true;
  }
  if (P[1] >= 0.9 * uy) {
    P[1] = 0.25 * uy;
    moved = true;
  }
  if (P[1] <= 0.1 * uy) {
    P[1] = 0.75 * uy;
    moved = true;
  }
  if (P[2] >= 0.9 * uz) {
    P[2] = 0.25 * uz;
    moved = true;
  }
  if (P[2] <= 0.1 * uz) {
    P[2] = 0.75 * uz;
    moved = true;
  }
  return moved;
}

}  // namespace

void scatter_gas_particle(std::vector<double>& gas_pos, const std::vector<double>& wall_hi, std::int64_t j,
                          double low) {
  const std::size_t particle = static_cast<std::size_t>(j - 1);
  for (std::size_t k = 0; k < 3; ++k) gas_component(gas_pos, k, particle) = low + draw_uniform() * (wall_hi[k] - low);
}

bool clear_overlaps(const Vec3& P, double low, const GasArrays& gas, double& next, double& next_from_start,
                    HostServices& host) {
  const std::size_t n_gas = gas.gas_pos.size() / 3;
  // Most calls find no overlap: test before taking the scratch array.
  bool any = false;
  for (std::size_t j = 0; j < n_gas && !any; ++j) any = overlap_measure(gas.gas_pos, j, P, gas.contact_sq) < 0;
  if (!any) return false;

  std::vector<double> d2(n_gas);
  for (long round = 0;; ++round) {
    std::int64_t overlaps = 0;
    for (std::size_t j = 0; j < n_gas; ++j) {
      d2[j] = overlap_measure(gas.gas_pos, j, P, gas.contact_sq);
      if (d2[j] < 0) ++overlaps;
    }
    if (overlaps == 0) return true;
    if (round >= kMaxClearRounds) {
      host_raise_error("quorvant:contactNotCleared",
                       "Quorvant: the contact distance (practdist * enldom) cannot be cleared in this box: gas "
                       "particles still overlap the ion after 1000000 rounds of re-placement; reduce `practdist` "
                       "or `enldom`, or use a larger box");
    }
    for (std::int64_t r = 0; r < overlaps; ++r) {
      const std::int64_t m = min_position(d2.data(), static_cast<std::int64_t>(n_gas));
      scatter_gas_particle(gas.gas_pos, gas.wall_hi, m, low);
      d2[static_cast<std::size_t>(m - 1)] = kScatteredOverlap;
      const double h_old = gas.events.event_time[0];
      reschedule_particle(gas.events, gas.gas_vel, gas.gas_pos, gas.wall_lo, gas.wall_hi, gas.N,
                          static_cast<double>(m));
      next = gas.events.event_time[0];
      next_from_start = next_from_start + gas.events.event_time[0] - h_old;
      host_check_interrupt(host);
    }
    host_check_interrupt(host);
  }
}

bool return_to_box(Vec3& P, const GasArrays& gas, double& next, double& next_from_start, HostServices& host) {
  if (!jump_back(P, gas.wall_hi)) return false;
  // The low corner of the scatter is 0 * r, not 0, on purpose: a radius that
  // is not a finite number gives a NaN corner, and the NaN must reach the
  // scattered positions just as the set-up's walls (r * 0) carry it.
  return clear_overlaps(P, 0 * gas.gas_radius[0], gas, next, next_from_start, host);
}

double return_to_box_in_encounter(Vec3& P, const GasArrays& gas, double& s, HostServices& host) {
  s = 0;
  double h = 0;
  if (!jump_back(P, gas.wall_hi)) return h;
  // 0 * r on purpose, as in return_to_box: a NaN radius stays a NaN.
  clear_overlaps(P, 0 * gas.gas_radius[0], gas, h, s, host);
  return h;
}

}  // namespace quorvant
