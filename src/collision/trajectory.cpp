// Trajectory-method encounter: the partner gas molecule and the ion's centre
// of mass are integrated through the ion's force field with Beeman's method
// (started by one velocity-Verlet step), the ion turns under the torque of
// those forces, and the rest of the gas keeps flying, hitting walls and
// joining the encounter, until every molecule has left the interaction
// sphere or the time budget is spent.

#include <cmath>
#include <limits>
#include <string>

#include "collision/collision.hpp"
#include "collision/joining.hpp"
#include "collision/torque.hpp"
#include "collision/trajectory_encounters.hpp"
#include "collision/trajectory_state.hpp"
#include "motion/box_return.hpp"
#include "motion/conserving_rotation.hpp"
#include "motion/events.hpp"
#include "motion/modes.hpp"
#include "motion/rotation.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

// Time to the next wall event of the working list; an empty list has none.
double first_event_time(const EventList& events) {
  return events.event_time.empty() ? std::numeric_limits<double>::infinity() : events.event_time[0];
}

double squared_distance(const Vec3& a, const Vec3& b) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  return (dx * dx + dy * dy) + dz * dz;
}

// Absolute atom positions: the space-frame offsets plus the centre of mass.
void place_atoms(std::vector<double>& P, const std::vector<double>& atoms_space, const Vec3& centre) {
  P.resize(atoms_space.size());
  const std::size_t nat = atoms_space.size() / 3;
  for (std::size_t j = 0; j < nat; ++j)
    for (std::size_t c = 0; c < 3; ++c) P[3 * j + c] = atoms_space[3 * j + c] + centre[c];
}

// The partner's force terms at its current position, with the atoms placed
// around `centre`.
void evaluate_partner(TrajectoryState& tr, const CopyState& state, const TrajectoryContext& ctx, const Vec3& centre) {
  if (ctx.cutoff != nullptr && ctx.cutoff->active()) {
    // The cut-off field takes the molecules into the body frame: the atoms
    // are neither turned nor placed.
    tr.turn = rotation_matrix(normalised(state.quat));
    tr.turn_centre = centre;
    cutoff_forces_turned(*ctx.cutoff, state.atoms_body, tr.turn, centre, tr.x_p, ctx.params.charge_value, tr.sp, tr.m_p,
                         tr.ft, tr.tau_partner, tr.work);
    return;
  }
  place_atoms(tr.P, state.atoms_space, centre);
  evaluate_force_field(tr.P, tr.x_p, ctx.atom_ones, ctx.params.charge_value, tr.sp, tr.ft, tr.work);
}

// The torque on the ion of the partner's and the joined molecules' forces.
Vec3 torque_on_ion(TrajectoryState& tr, const JoinTable& table, const CopyState& state, const TrajectoryContext& ctx) {
  if (ctx.cutoff != nullptr && ctx.cutoff->active()) {
    Vec3 tau;
    for (int c = 0; c < 3; ++c) tau[c] = tr.tau_partner[c] + table.tau_sum[c];
    return tau;
  }
  return gas_torque(tr.ft.lj_atom, tr.ft.dip_atom, tr.m_p, table.lj_sum, table.dip_sum, state.atoms_space,
                    tr.torque_terms);
}

// The ion's rotation record: with the cut-off field nothing reads the atoms
// during the encounter, so they are left to be turned when next read.
RigidIon rotating_ion(CopyState& state, const TrajectoryContext& ctx) {
  return ctx.cutoff != nullptr && ctx.cutoff->active() ? deferring_rigid_ion_of(state) : rigid_ion_of(state);
}

// Partner acceleration F_lj / m_p + a_dip.
Vec3 partner_acceleration(const TrajectoryState& tr) {
  Vec3 a;
  for (int c = 0; c < 3; ++c) a[c] = tr.ft.F_lj[c] / tr.m_p + tr.ft.a_dip[c];
  return a;
}

// Ion acceleration: the field along x less the reaction of every molecule in
// the force sum, the Lennard-Jones and the dipole quotients formed apart.
Vec3 ion_acceleration(const TrajectoryState& tr, JoinTable& table, double b, double m_w) {
  Vec3 sum_lj;
  Vec3 sum_dip;
  join_force_sums(table, sum_lj, sum_dip);
  const Vec3 field{2.0 * b, 0.0, 0.0};
  Vec3 a;
  for (int c = 0; c < 3; ++c)
    a[c] = field[c] - ((tr.ft.F_lj[c] + sum_lj[c]) / m_w + (tr.m_p * tr.ft.a_dip[c] + sum_dip[c]) / m_w);
  return a;
}

// Box return of the ion after a step: the unwrapped position is brought up to
// date, the ion may jump back toward the middle of the box, and the partner
// and the joined molecules jump with it.
void return_ion_to_box(TrajectoryState& tr, JoinTable& table, TrajectoryGas& gas, CopyState& state,
                       const TrajectoryContext& ctx) {
  for (int c = 0; c < 3; ++c) state.unwrapped_pos[c] = state.unwrapped_pos[c] + (tr.x_ion[c] - state.ref_pos[c]);
  const Vec3 before = tr.x_ion;
  double s = 0;
  return_to_box_in_encounter(tr.x_ion,
                             GasArrays{gas.gas_pos, gas.gas_vel, gas.events, state.wall_lo, state.wall_hi,
                                       state.gas_radius, state.gas_count, ctx.contact_sq},
                             s, ctx.host);
  Vec3 shift;
  for (int c = 0; c < 3; ++c) shift[c] = tr.x_ion[c] - before[c];
  state.ref_pos = tr.x_ion;
  // A NaN component counts as a shift.
  if (!(shift[0] == 0 && shift[1] == 0 && shift[2] == 0)) {
    for (int c = 0; c < 3; ++c) tr.x_p[c] = tr.x_p[c] + shift[c];
    join_shift(table, tr, shift);
  }
}

// Step length for the next step: cut at the next wall event, and process the
// event once a cut step has ended at it.
void control_time_step(TrajectoryState& tr, TrajectoryGas& gas, const CopyState& state, double timestep2) {
  if (gas.events.event_time.empty()) return;  // no wall event to cut at
  if (tr.dt >= gas.events.event_time[0]) {
    if (tr.wall_step == WallStep::clear) {
      tr.dt = gas.events.event_time[0];
      tr.h = tr.dt / 2;
      tr.wall_step = WallStep::cut_at_event;
    } else if (tr.wall_step == WallStep::cut_at_event) {
      gas.events.event_time[0] = 0;
      tr.wall_step = WallStep::event_due;
    }
  }
  if (timestep2 > tr.dt && tr.wall_step == WallStep::event_due) {
    reflect_at_next_wall(gas.events, gas.gas_vel, gas.gas_pos, state.wall_lo, state.wall_hi, state.gas_count);
    const double next = first_event_time(gas.events);
    if (next >= timestep2) {
      tr.dt = timestep2;
      tr.h = timestep2 / 2;
      tr.wall_step = WallStep::clear;
    } else {
      tr.dt = next;
      tr.h = next / 2;
      tr.wall_step = WallStep::cut_at_event;
    }
  }
}

void record_step(TrajectoryTrace* trace, const TrajectoryState& tr, const CopyState& state) {
  if (trace == nullptr) return;
  trace->steps.push_back(TrajectoryTrace::Step{tr.dt, tr.x_ion, tr.v_ion, tr.x_p, tr.v_p, state.ang_mom, tr.count});
}

void record_end(TrajectoryTrace* trace, const TrajectoryState& tr, const JoinTable& table, TrajectoryGas& gas,
                std::int64_t iterations) {
  if (trace == nullptr) return;
  trace->iterations = iterations;
  trace->joining = tr.joining;
  const std::size_t used = static_cast<std::size_t>(tr.count - 1);
  trace->joined_idx.assign(table.idx.begin(), table.idx.begin() + static_cast<std::ptrdiff_t>(used));
  trace->joined_pos.assign(table.pos.begin(), table.pos.begin() + static_cast<std::ptrdiff_t>(used));
  trace->gas = std::move(gas);
}

}  // namespace

TrajectoryOutcome traced_trajectory_encounter(CopyState& state, const ParameterRecord& params,
                                              const std::vector<double>& atom_ones, std::int64_t partner,
                                              const FieldStep& field, HostServices& host, TrajectoryTrace* trace) {
  const double E = field.E;
  const double b = field.b;
  const std::int64_t N = state.gas_n();
  if (partner < 1 || partner > N)
    host_raise_error("quorvant:internal", "Quorvant: the trajectory encounter's partner " + std::to_string(partner) +
                                              " is not a gas molecule of the box (1.." + std::to_string(N) + ")");
  const double D2 = state.contact_sq;
  const double m_w = params.m_w;
  const double timestep2 = params.timestep2;
  const TrajectoryContext ctx{params,
                              ArrayView{atom_ones.data(), 1, static_cast<std::int64_t>(atom_ones.size())},
                              D2,
                              host,
                              &state.cutoff,
                              &state.atoms_body};

  // The encounter's own view of the gas; the copy's arrays stay as they are.
  TrajectoryGas gas{state.gas_pos, state.gas_vel, state.events};
  const Vec3 x0 = state.ion_pos;
  TrajectoryState tr{state.ion_pos, state.ion_vel};

  // Partner at entry, its velocity scaled.
  const std::size_t j = static_cast<std::size_t>(partner - 1);
  for (std::size_t c = 0; c < 3; ++c) {
    tr.x_p[c] = gas_component(gas.gas_pos, c, j);
    tr.v_p[c] = params.velpotincrease * gas_component(gas.gas_vel, c, j);
  }
  tr.s0 = scaled_norm3(tr.v_p.data());
  tr.count = 1;
  tr.budget = params.t_finalb;
  tr.t = 0;
  tr.t_gas = 0;
  tr.partner_place = PartnerPlace::inside;
  tr.next_step = NextStep::verlet_start;
  tr.joining = Joining::open;
  tr.sp = select_gas_species(params, partner);
  tr.m_p = tr.sp.mass;

  tr.dt = timestep2;
  tr.h = tr.dt / 2;
  tr.wall_step = WallStep::clear;
  const double t1 = first_event_time(gas.events);
  if (timestep2 > t1) {
    tr.dt = t1;
    tr.h = t1 / 2;
    tr.wall_step = WallStep::cut_at_event;
  }

  JoinTable table;
  join_prepare(table, params.multmax, N, state.nat());
  TrajectoryEncounters encounters = start_trajectory_encounters(state, tr, params.m_w);

  evaluate_partner(tr, state, ctx, x0);
  tr.a_p = partner_acceleration(tr);
  tr.a_p_prev = tr.a_p;
  tr.a_ion = ion_acceleration(tr, table, b, m_w);
  tr.a_ion_prev = tr.a_ion;

  // The body-frame momentum of the last angular-velocity update, which the
  // next turn starts from (it checks that quat and L are still the same).
  BodyMomentum momentum;
  // A frozen ion does not turn: no turn, no kick of its angular momentum.
  const bool frozen = state.rotation == RotationScheme::frozen;
  std::int64_t iterations = 0;
  for (;;) {
    ++iterations;
    const double dt = tr.dt;

    // Turn the ion by one step under the latest torque (first half kick).
    tr.tau = torque_on_ion(tr, table, state, ctx);
    if (state.rotation == RotationScheme::conserving)
      rotate_conserving_half_kick(E, rotating_ion(state, ctx), tr.h, tr.tau, params.enhance);
    else if (!frozen)
      rotate_with_half_kick(E, rotating_ion(state, ctx), tr.h, tr.tau, params.enhance, momentum);

    // Centre of mass, partner and joined molecules to the end of the step.
    if (tr.next_step == NextStep::verlet_start) {
      const Vec3 a = ion_acceleration(tr, table, b, m_w);
      for (int c = 0; c < 3; ++c) {
        tr.v_ion[c] = tr.v_ion[c] + (a[c] * dt) * 0.5;
        tr.x_ion[c] = tr.x_ion[c] + tr.v_ion[c] * dt;
      }
      const Vec3 ap = partner_acceleration(tr);
      for (int c = 0; c < 3; ++c) {
        tr.v_p[c] = tr.v_p[c] + (ap[c] * dt) * 0.5;
        tr.x_p[c] = tr.x_p[c] + tr.v_p[c] * dt;
      }
    } else {
      const double dt2_6 = (dt * dt) / 6.0;
      for (int c = 0; c < 3; ++c) {
        tr.x_ion[c] = (tr.x_ion[c] + tr.v_ion[c] * dt) + (4.0 * tr.a_ion[c] - tr.a_ion_prev[c]) * dt2_6;
        tr.x_p[c] = (tr.x_p[c] + tr.v_p[c] * dt) + (4.0 * tr.a_p[c] - tr.a_p_prev[c]) * dt2_6;
      }
    }
    join_move(table, tr);

    const double dp2 = squared_distance(tr.x_p, tr.x_ion);

    // New forces.
    evaluate_partner(tr, state, ctx, tr.x_ion);
    join_evaluate(table, tr, ctx);

    // Ion velocity.
    const Vec3 a_new = ion_acceleration(tr, table, b, m_w);
    if (tr.next_step == NextStep::verlet_start) {
      for (int c = 0; c < 3; ++c) tr.v_ion[c] = tr.v_ion[c] + (a_new[c] * dt) * 0.5;
      tr.a_ion = a_new;
      tr.a_p = partner_acceleration(tr);
      join_kick_start_acc(table);
    } else {
      for (int c = 0; c < 3; ++c)
        tr.v_ion[c] = tr.v_ion[c] + (((8.0 * tr.a_ion[c] + 5.0 * a_new[c]) - tr.a_ion_prev[c]) * dt) / 12.0;
    }

    // Speed cap.
    const double speed = scaled_norm3(tr.v_ion.data());
    if (speed >= params.maxvel)
      for (int c = 0; c < 3; ++c) tr.v_ion[c] = tr.v_ion[c] / speed * params.maxvel;

    tr.tau = torque_on_ion(tr, table, state, ctx);

    // Who is still inside the sphere. A NaN distance never counts as outside,
    // so then only the budget ends the call.
    const double dmin2 = join_check_inside(table, tr, ctx, dp2);
    note_joined_exits(encounters, state, table);
    if (dp2 >= D2 && tr.partner_place == PartnerPlace::inside) {
      tr.partner_place = PartnerPlace::left;
      tr.budget -= params.t_finalb;
      note_partner_exit(encounters, state, tr);
    }

    if (dmin2 >= D2 || tr.t + dt >= tr.budget) {
      if (!frozen) {
        for (int c = 0; c < 3; ++c) state.ang_mom[c] = state.ang_mom[c] + tr.tau[c] * tr.h;
        state.ang_vel = angular_velocity(state.quat, state.inv_inertia_body, state.ang_mom);
      }
      // The partner leaves with its entry speed. One at rest has no direction
      // to keep and stays at rest.
      const double vp = scaled_norm3(tr.v_p.data());
      if (vp != 0)
        for (int c = 0; c < 3; ++c) tr.v_p[c] = tr.v_p[c] / vp * tr.s0;
      TrajectoryOutcome out;
      out.t_m = tr.t + dt;
      out.count = static_cast<double>(tr.count);
      out.x_p = tr.x_p;
      out.v_p = tr.v_p;
      record_end(trace, tr, table, gas, iterations);
      return out;
    }

    // Partner velocity and acceleration histories.
    if (tr.next_step == NextStep::beeman) {
      const Vec3 ap_new = partner_acceleration(tr);
      for (int c = 0; c < 3; ++c)
        tr.v_p[c] = tr.v_p[c] + (((8.0 * tr.a_p[c] + 5.0 * ap_new[c]) - tr.a_p_prev[c]) * dt) / 12.0;
      tr.a_p_prev = tr.a_p;
      tr.a_p = ap_new;
      tr.a_ion_prev = tr.a_ion;
      tr.a_ion = a_new;
      join_kick_finish(table, tr);
    } else {
      for (int c = 0; c < 3; ++c) tr.v_p[c] = tr.v_p[c] + (tr.a_p[c] * dt) * 0.5;
      join_kick_finish(table, tr);
      tr.next_step = NextStep::beeman;
    }

    // Second half kick of the angular momentum (gas torque only).
    if (!frozen) {
      for (int c = 0; c < 3; ++c) state.ang_mom[c] = state.ang_mom[c] + tr.tau[c] * tr.h;
      momentum = body_momentum(state.quat, state.inv_inertia_body, state.ang_mom);
      state.ang_vel = angular_velocity(momentum);
    }
    tr.t = tr.t + dt;
    record_step(trace, tr, state);

    // The rest of the box, while joining is still possible. Tested once: a
    // join that uses up the capacity here still lets this step's box return
    // and step control run.
    if (tr.joining == Joining::open) {
      subtract_from_all(gas.events.event_time.data(), static_cast<std::int64_t>(gas.events.size()), dt);
      join_search(table, tr, gas, ctx, partner);
      note_joined_entries(encounters, table, tr);
      if (keeps_ion_in_box(params)) return_ion_to_box(tr, table, gas, state, ctx);
      control_time_step(tr, gas, state, timestep2);
    }

    host_check_interrupt(host);
  }
}

double trajectory_encounter(CopyState& state, const ParameterRecord& params, const std::vector<double>& atom_ones,
                            std::int64_t partner, const FieldStep& field, HostServices& host, double& count) {
  const TrajectoryOutcome out = traced_trajectory_encounter(state, params, atom_ones, partner, field, host, nullptr);
  count = out.count;
  return out.t_m;
}

}  // namespace quorvant
