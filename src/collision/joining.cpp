// Gas molecules that join a trajectory-method encounter: forces, integration,
// activity, the entry search with its back-off to the sphere's surface, and
// the shift with the ion when the ion is returned into the box.

#include "collision/joining.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "motion/modes.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

// Passes after which the back-off of a joining molecule toward the sphere's
// surface is given up as unable to get there (a molecule far too slow for
// the step, or one skimming along the sphere).
constexpr long kMaxBackOffPasses = 1000000;

// Exclusion value for the partner's and the joined molecules' columns in the
// entry search, so that they are never selected.
constexpr double kExcluded = 17.0;

double squared_distance(const Vec3& a, const Vec3& b) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  return (dx * dx + dy * dy) + dz * dz;
}

// Latest Lennard-Jones and dipole results of slot j and its share of the
// per-atom sums (of the torque, with the cut-off field: `torque` is then
// the slot's).
void store_slot_forces(JoinTable& table, std::size_t j, bool at_join, const Vec3* torque) {
  const double mass = table.mass[j];
  Vec3 a_lj;
  Vec3 f_dip;
  for (int c = 0; c < 3; ++c) {
    a_lj[c] = table.ft.F_lj[c] / mass;
    f_dip[c] = table.ft.a_dip[c] * mass;
  }
  table.f_lj[j] = table.ft.F_lj;
  if (at_join)
    table.a_lj_join[j] = a_lj;
  else
    table.a_lj[j] = a_lj;
  table.a_dip[j] = table.ft.a_dip;
  table.f_dip[j] = f_dip;
  if (torque != nullptr) {
    for (int c = 0; c < 3; ++c) table.tau_sum[c] = table.tau_sum[c] + (*torque)[c];
    return;
  }
  const std::size_t n3 = table.lj_sum.size();
  for (std::size_t i = 0; i < n3; ++i) {
    table.lj_sum[i] = table.lj_sum[i] + table.ft.lj_atom[i];
    table.dip_sum[i] = table.dip_sum[i] + mass * table.ft.dip_atom[i];
  }
}

// The forces on the molecule of slot s, stored (store_slot_forces).
void evaluate_slot(JoinTable& table, std::size_t s, const TrajectoryState& tr, const TrajectoryContext& ctx,
                   const GasSpecies& sp, bool at_join) {
  if (ctx.cutoff != nullptr && ctx.cutoff->active()) {
    Vec3 torque;
    cutoff_forces_turned(*ctx.cutoff, *ctx.atoms_body, tr.turn, tr.turn_centre, table.pos[s], ctx.params.charge_value,
                         sp, sp.mass, table.ft, torque, table.work);
    store_slot_forces(table, s, at_join, &torque);
    return;
  }
  evaluate_force_field(tr.P, table.pos[s], ctx.atom_ones, ctx.params.charge_value, sp, table.ft, table.work);
  store_slot_forces(table, s, at_join, nullptr);
}

// Start-step half kick of slot j: vel += (f_lj/mass + a_dip) * dt * 0.5.
void half_kick(JoinTable& table, std::size_t j, double dt) {
  for (int c = 0; c < 3; ++c)
    table.vel[j][c] = table.vel[j][c] + ((table.f_lj[j][c] / table.mass[j] + table.a_dip[j][c]) * dt) * 0.5;
}

// Backs a joining molecule off toward the sphere's surface along its own
// velocity, five steps at a time, then one six-step move forward once a
// backward move has reached the outside.
//
// A molecule that this cannot move (zero velocity, a step of zero length, or
// a move too small to change its position) stays where the back-off stands,
// which for a molecule at rest is where it was found. The loop is bounded:
// a molecule that would need more than kMaxBackOffPasses passes ends the call
// with an error naming to_surface.
void back_off_to_surface(Vec3& pos, const Vec3& vel, const Vec3& x_ion, double dt, const TrajectoryContext& ctx,
                         std::int64_t k) {
  const double D2 = ctx.contact_sq;
  double d2 = squared_distance(pos, x_ion);
  long passes = 0;
  while (d2 <= 0.99 * D2) {
    if (++passes > kMaxBackOffPasses) {
      host_raise_error("quorvant:toSurfaceBound",
                       "Quorvant: to_surface = 1 could not back gas molecule " + std::to_string(k) +
                           " off to the surface of the interaction sphere within " + std::to_string(kMaxBackOffPasses) +
                           " passes (its velocity is too small for the step timestep2); use to_surface = 0 or a "
                           "longer timestep2");
    }
    const Vec3 before = pos;
    for (int c = 0; c < 3; ++c) pos[c] = pos[c] - (5.0 * dt) * vel[c];
    host_check_interrupt(ctx.host);
    if (pos == before) break;
    d2 = squared_distance(pos, x_ion);
    if (d2 >= D2) {
      for (int c = 0; c < 3; ++c) pos[c] = pos[c] + (6.0 * dt) * vel[c];
      break;
    }
  }
}

}  // namespace

void join_prepare(JoinTable& table, double multmax, std::int64_t N, std::int64_t nat) {
  // fix(multmax) slots; NaN and values below 1 give none. No more than N
  // molecules can join (each one once, and never the partner), so a larger
  // capacity would only add empty slots, which hold zeros and change no sum.
  std::int64_t slots = 0;
  if (multmax >= 1) slots = multmax >= static_cast<double>(N) ? N : static_cast<std::int64_t>(std::trunc(multmax));
  table.slots = slots;
  const std::size_t n = static_cast<std::size_t>(slots);
  const Vec3 zero{0.0, 0.0, 0.0};
  table.idx.assign(n, 0);
  table.pos.assign(n, zero);
  table.vel.assign(n, zero);
  table.mass.assign(n, 0.0);
  table.active.assign(n, 0);
  table.left.assign(n, 0);
  table.f_lj.assign(n, zero);
  table.a_lj.assign(n, zero);
  table.a_lj_join.assign(n, zero);
  table.a_dip.assign(n, zero);
  table.f_dip.assign(n, zero);
  table.acc.assign(n, zero);
  table.acc_prev.assign(n, zero);
  table.lj_sum.assign(static_cast<std::size_t>(3 * nat), 0.0);
  table.dip_sum.assign(static_cast<std::size_t>(3 * nat), 0.0);
  table.column.assign(n, 0.0);
  table.e.assign(static_cast<std::size_t>(N), 0.0);
  table.d2.assign(n, 0.0);
}

void join_force_sums(JoinTable& table, Vec3& sum_lj, Vec3& sum_dip) {
  const std::size_t n = static_cast<std::size_t>(table.slots);
  for (int c = 0; c < 3; ++c) {
    for (std::size_t j = 0; j < n; ++j) table.column[j] = table.f_lj[j][c];
    sum_lj[c] = blocked_sum(table.column.data(), table.slots);
    for (std::size_t j = 0; j < n; ++j) table.column[j] = table.f_dip[j][c];
    sum_dip[c] = blocked_sum(table.column.data(), table.slots);
  }
}

void join_evaluate(JoinTable& table, const TrajectoryState& tr, const TrajectoryContext& ctx) {
  const std::int64_t used = table.used(tr);
  if (used < 1) return;
  if (ctx.cutoff == nullptr || !ctx.cutoff->active()) {
    std::fill(table.lj_sum.begin(), table.lj_sum.end(), 0.0);
    std::fill(table.dip_sum.begin(), table.dip_sum.end(), 0.0);
  }
  table.tau_sum = Vec3{0.0, 0.0, 0.0};
  for (std::int64_t j = 0; j < used; ++j) {
    const std::size_t s = static_cast<std::size_t>(j);
    if (table.active[s] == 1) {
      const GasSpecies sp = select_gas_species(ctx.params, table.idx[s]);
      evaluate_slot(table, s, tr, ctx, sp, false);
    }
    host_check_interrupt(ctx.host);
  }
}

void join_move(JoinTable& table, const TrajectoryState& tr) {
  const double dt = tr.dt;
  const std::int64_t used = table.used(tr);
  for (std::int64_t j = 0; j < used; ++j) {
    const std::size_t s = static_cast<std::size_t>(j);
    if (table.active[s] != 1) continue;
    if (tr.next_step == NextStep::verlet_start) {
      half_kick(table, s, dt);
      for (int c = 0; c < 3; ++c) table.pos[s][c] = table.pos[s][c] + table.vel[s][c] * dt;
    } else {
      for (int c = 0; c < 3; ++c)
        table.pos[s][c] = (table.pos[s][c] + table.vel[s][c] * dt) +
                          (4.0 * table.acc[s][c] - table.acc_prev[s][c]) * ((dt * dt) / 6.0);
    }
  }
}

void join_kick_start_acc(JoinTable& table) {
  const std::size_t n = static_cast<std::size_t>(table.slots);
  for (std::size_t j = 0; j < n; ++j)
    for (int c = 0; c < 3; ++c) table.acc[j][c] = table.a_lj[j][c] + table.a_dip[j][c];
}

void join_kick_finish(JoinTable& table, const TrajectoryState& tr) {
  const double dt = tr.dt;
  const std::int64_t used = table.used(tr);
  const std::size_t n = static_cast<std::size_t>(table.slots);
  if (tr.next_step == NextStep::beeman) {
    for (std::int64_t j = 0; j < used; ++j) {
      const std::size_t s = static_cast<std::size_t>(j);
      if (table.active[s] != 1) continue;
      for (int c = 0; c < 3; ++c) {
        const double acc_new = table.a_lj[s][c] + table.a_dip[s][c];
        table.vel[s][c] =
            table.vel[s][c] + (((8.0 * table.acc[s][c] + 5.0 * acc_new) - table.acc_prev[s][c]) * dt) / 12.0;
      }
    }
    for (std::size_t j = 0; j < n; ++j) {
      for (int c = 0; c < 3; ++c) {
        const double acc_new = table.a_lj[j][c] + table.a_dip[j][c];
        table.acc_prev[j][c] = table.acc[j][c];
        table.acc[j][c] = acc_new;
      }
    }
  } else {
    for (std::int64_t j = 0; j < used; ++j) {
      const std::size_t s = static_cast<std::size_t>(j);
      if (table.active[s] == 1) half_kick(table, s, dt);
    }
  }
}

double join_check_inside(JoinTable& table, TrajectoryState& tr, const TrajectoryContext& ctx, double dp2) {
  const std::int64_t used = table.used(tr);
  if (used < 1) return dp2;
  for (std::int64_t j = 0; j < used; ++j) {
    const std::size_t s = static_cast<std::size_t>(j);
    table.d2[s] = squared_distance(table.pos[s], tr.x_ion);
    table.active[s] = ctx.contact_sq > table.d2[s] ? 1 : 0;
  }
  for (std::int64_t j = 0; j < used; ++j) {
    const std::size_t s = static_cast<std::size_t>(j);
    if (table.left[s] == 0 && table.active[s] == 0) {
      table.left[s] = 1;
      tr.budget -= ctx.params.t_finalb;
    }
    host_check_interrupt(ctx.host);
  }
  const double nearest = table.d2[static_cast<std::size_t>(min_position(table.d2.data(), used) - 1)];
  // The smaller of the two, a NaN on either side skipped.
  if (dp2 > nearest || (std::isnan(dp2) && !std::isnan(nearest))) return nearest;
  return dp2;
}

void join_search(JoinTable& table, TrajectoryState& tr, TrajectoryGas& gas, const TrajectoryContext& ctx,
                 std::int64_t partner) {
  // With no slot (multmax below 1) nobody can join, so no search runs and the
  // gas is not advanced: the partner stays alone in the encounter.
  if (table.slots < 1) return;
  tr.t_gas += tr.dt;
  if (tr.t_gas < ctx.params.t_step_multi) return;

  const std::size_t n3 = gas.gas_pos.size();
  for (std::size_t i = 0; i < n3; ++i) gas.gas_pos[i] = gas.gas_pos[i] + tr.t_gas * gas.gas_vel[i];
  tr.t_gas = 0;

  const std::int64_t N = static_cast<std::int64_t>(n3 / 3);
  const double D2 = ctx.contact_sq;
  bool any = false;
  for (std::int64_t k = 0; k < N; ++k) {
    const std::size_t j = static_cast<std::size_t>(k);
    const double rx = gas_component(gas.gas_pos, 0, j) - tr.x_ion[0];
    const double ry = gas_component(gas.gas_pos, 1, j) - tr.x_ion[1];
    const double rz = gas_component(gas.gas_pos, 2, j) - tr.x_ion[2];
    table.e[static_cast<std::size_t>(k)] = ((rx * rx + ry * ry) + rz * rz) - D2;
  }
  const double excluded = ((kExcluded * kExcluded + kExcluded * kExcluded) + kExcluded * kExcluded) - D2;
  table.e[static_cast<std::size_t>(partner - 1)] = excluded;
  const std::int64_t used = table.used(tr);
  for (std::int64_t j = 0; j < used; ++j)
    table.e[static_cast<std::size_t>(table.idx[static_cast<std::size_t>(j)] - 1)] = excluded;
  for (std::int64_t k = 0; k < N && !any; ++k) any = table.e[static_cast<std::size_t>(k)] < 0;
  if (!any) return;

  const std::int64_t k_star = min_position(table.e.data(), N);
  join_molecule(table, tr, gas, ctx, k_star);
}

void join_molecule(JoinTable& table, TrajectoryState& tr, const TrajectoryGas& gas, const TrajectoryContext& ctx,
                   std::int64_t k) {
  const std::int64_t slot = tr.count - 1;
  if (slot >= table.slots)
    host_raise_error("quorvant:internal", "Quorvant: a gas molecule joined a trajectory encounter with no free slot");
  const std::size_t s = static_cast<std::size_t>(slot);
  const GasSpecies sp = select_gas_species(ctx.params, k);
  table.idx[s] = k;
  table.mass[s] = sp.mass;

  const std::size_t molecule = static_cast<std::size_t>(k - 1);
  for (int c = 0; c < 3; ++c) {
    table.pos[s][c] = gas_component(gas.gas_pos, static_cast<std::size_t>(c), molecule);
    table.vel[s][c] = ctx.params.velpotincrease * gas_component(gas.gas_vel, static_cast<std::size_t>(c), molecule);
  }
  if (backs_off_to_surface(ctx.params)) back_off_to_surface(table.pos[s], table.vel[s], tr.x_ion, tr.dt, ctx, k);

  tr.budget += ctx.params.t_finalb;

  evaluate_slot(table, s, tr, ctx, sp, true);

  const std::size_t n = static_cast<std::size_t>(table.slots);
  for (std::size_t j = 0; j < n; ++j) {
    for (int c = 0; c < 3; ++c) {
      const double a = table.a_lj_join[j][c] + table.a_dip[j][c];
      table.acc_prev[j][c] = a;
      table.acc[j][c] = a;
    }
  }

  tr.next_step = NextStep::verlet_start;
  table.active[s] = 1;
  tr.count += 1;
  if (static_cast<double>(tr.count) > ctx.params.multmax) tr.joining = Joining::full;
}

void join_shift(JoinTable& table, const TrajectoryState& tr, const Vec3& shift) {
  const std::int64_t used = table.used(tr);
  for (std::int64_t j = 0; j < used; ++j)
    for (int c = 0; c < 3; ++c)
      table.pos[static_cast<std::size_t>(j)][c] = table.pos[static_cast<std::size_t>(j)][c] + shift[c];
}

}  // namespace quorvant
