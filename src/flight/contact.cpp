// Contact resolution inside the flight loop: the elastic sphere collision and
// its repeat rule (sphere mode), and the atom-level model contact followed by
// the ion's re-placement (molecular mode).

#include "flight/contact.hpp"

#include <cstddef>

#include "collision/collision.hpp"
#include "motion/box_return.hpp"
#include "motion/encounters.hpp"
#include "motion/events.hpp"
#include "motion/modes.hpp"
#include "motion/rotation.hpp"
#include "numerics/numerics.hpp"
#include "numerics/random.hpp"

namespace quorvant {
namespace {

// Contacts in a row with the same partner after which that partner is moved away.
constexpr int kRepeatLimit = 6;

GasArrays copy_gas_arrays(CopyState& state) {
  return GasArrays{state.gas_pos, state.gas_vel,    state.events,    state.wall_lo,
                   state.wall_hi, state.gas_radius, state.gas_count, state.contact_sq};
}

bool outside_box(const CopyState& state, std::size_t j) {
  const double low = state.wall_lo[0];
  const double x = gas_component(state.gas_pos, 0, j);
  const double y = gas_component(state.gas_pos, 1, j);
  const double z = gas_component(state.gas_pos, 2, j);
  return x > state.wall_hi[0] || y > state.wall_hi[1] || z > state.wall_hi[2] || x < low || y < low || z < low;
}

}  // namespace

void elastic_sphere_collision(CopyState& state, const ParameterRecord& params, std::int64_t p, double& next,
                              double& next_from_start) {
  const std::size_t j = static_cast<std::size_t>(p - 1);
  Vec3 gas_pos = gas_vector(state.gas_pos, j);
  const double D = state.contact;
  const Vec3 n{gas_pos[0] - state.ion_pos[0], gas_pos[1] - state.ion_pos[1], gas_pos[2] - state.ion_pos[2]};
  const Vec3 incoming = gas_vector(state.gas_vel, j);
  const double f = (((incoming[0] - state.ion_vel[0]) * n[0] + (incoming[1] - state.ion_vel[1]) * n[1]) +
                    (incoming[2] - state.ion_vel[2]) * n[2]) /
                   state.contact_sq;
  const double s0 = scaled_norm3(incoming.data());
  const double M = params.m_w;
  const double m_p = params.m.element(p);
  const Vec3 J{((2 * f) * n[0]) / (M + m_p), ((2 * f) * n[1]) / (M + m_p), ((2 * f) * n[2]) / (M + m_p)};
  // The relative velocity before the impulse, for the encounter record (read
  // only; the contact is on the sphere of radius D).
  const Vec3 g_in = relative_velocity(incoming, state.ion_vel);

  Vec3 v{incoming[0] - M * J[0], incoming[1] - M * J[1], incoming[2] - M * J[2]};
  // The ion takes the elastic impulse; the partner then keeps its lab speed
  // (the rule below), which the ion never feels. The encounter record takes
  // the elastic exit, whose deflection is the momentum the ion received.
  const Vec3 elastic_exit = v;
  const double speed = scaled_norm3(v.data());
  if (speed == 0) {
    // The impulse stopped the partner dead (equal masses, exactly head-on), so
    // it has no direction to keep its speed along: it reverses its incoming
    // velocity, which keeps the speed s0 and is the head-on outcome itself.
    v = Vec3{-incoming[0], -incoming[1], -incoming[2]};
  } else {
    for (int k = 0; k < 3; ++k) v[k] = (v[k] / speed) * s0;
  }
  set_gas_vector(state.gas_vel, j, v);
  for (int k = 0; k < 3; ++k) state.ion_vel[k] = state.ion_vel[k] + m_p * J[k];
  if (state.record_encounters) record_encounter(state, g_in, relative_velocity(elastic_exit, state.ion_vel));

  // Push the partner one contact distance along its new direction. A partner
  // that arrived at rest leaves at rest; it is pushed straight away from the
  // ion instead (along n), and not at all when the centres coincide.
  const double v_norm = scaled_norm3(v.data());
  if (v_norm != 0) {
    for (int k = 0; k < 3; ++k) gas_pos[k] = gas_pos[k] + (D * v[k]) / v_norm;
  } else {
    const double n_norm = scaled_norm3(n.data());
    if (n_norm != 0) {
      for (int k = 0; k < 3; ++k) gas_pos[k] = gas_pos[k] + (D * n[k]) / n_norm;
    }
  }
  set_gas_vector(state.gas_pos, j, gas_pos);
  if (outside_box(state, j)) scatter_gas_particle(state.gas_pos, state.wall_hi, p, state.gas_radius[0]);

  std::vector<double>& event_time = state.events.event_time;
  const double head_before = event_time[0];
  reschedule_particle(state.events, state.gas_vel, state.gas_pos, state.wall_lo, state.wall_hi, state.gas_count,
                      static_cast<double>(p));
  if (event_time[0] != next) {
    next_from_start = next_from_start - head_before + event_time[0];
    next = event_time[0];
  }
  state.collision_count += 1;
}

void displace_repeated_partner(CopyState& state, double p, double previous_partner, FlightPhase phase,
                               int& repeat_counter, double& next, double& next_from_start, HostServices& host) {
  if (p != previous_partner) {
    repeat_counter = 1;
    return;
  }
  repeat_counter += 1;
  if (repeat_counter < kRepeatLimit) return;

  if (phase == FlightPhase::approach) host_print(host, "displacing multiple collision\n");
  std::vector<double>& event_time = state.events.event_time;
  const double head_before = event_time[0];
  scatter_gas_particle(state.gas_pos, state.wall_hi, static_cast<std::int64_t>(p), state.gas_radius[0]);
  reschedule_particle(state.events, state.gas_vel, state.gas_pos, state.wall_lo, state.wall_hi, state.gas_count, p);
  next = event_time[0];
  if (phase == FlightPhase::sub_step) next_from_start = next_from_start - head_before + event_time[0];
  repeat_counter = 1;
}

double resolve_molecular_contact(CopyState& state, const ParameterRecord& params, const std::vector<double>& atom_ones,
                                 std::int64_t p, const FieldStep& field, double& next, double& next_from_start,
                                 HostServices& host) {
  double count = 1;
  double t_m = 0;
  // The atom-level models read the atoms: the flight's pending turn first.
  form_turned_atoms(state.atom_turn, state.atoms_body, state.atoms_space);
  if (uses_hard_sphere_atoms(params)) {
    // The hard-sphere model counts as one contact whatever it resolved.
    t_m = hard_sphere_encounter(state, params, p, field, host);
  } else {
    t_m = trajectory_encounter(state, params, atom_ones, p, field, host, count);
  }
  state.collision_count += count;
  state.model_time += t_m;

  for (int k = 0; k < 3; ++k) state.unwrapped_pos[k] += state.ion_pos[k] - state.ref_pos[k];
  for (int k = 0; k < 3; ++k) {
    const double edge = state.wall_hi[static_cast<std::size_t>(k)];
    state.ion_pos[k] = 0.1 * edge + draw_uniform() * (0.8 * edge);
  }
  state.ref_pos = state.ion_pos;
  clear_overlaps(state.ion_pos, state.gas_radius[0], copy_gas_arrays(state), next, next_from_start, host);
  return t_m;
}

}  // namespace quorvant
