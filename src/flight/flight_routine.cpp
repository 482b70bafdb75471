// The flight routine: advances one ion copy from gas wall event to gas wall
// event for one step of the driver, walking every event interval in
// sub-steps, finding and resolving the contacts, and carrying the time that
// would overshoot the next event into the next call.

#include "flight/flight.hpp"

#include <cstddef>
#include <utility>

#include "flight/contact.hpp"
#include "flight/contact_time.hpp"
#include "flight/substep.hpp"
#include "motion/box_return.hpp"
#include "motion/conserving_rotation.hpp"
#include "motion/events.hpp"
#include "motion/field.hpp"
#include "motion/modes.hpp"
#include "motion/rotation.hpp"
#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

using flight_detail::advanced_ion_position;
using flight_detail::tentative_pass;

// Everything one call keeps besides the copy's state.
struct Flight {
  CopyState& s;
  const ParameterRecord& params;
  const std::vector<double>& atom_ones;
  FlightScratch& scratch;
  HostServices& host;
  bool molecular = false;
  std::int64_t n_gas = 0;

  double remaining = 0;        // step time not yet simulated
  double elapsed = 0;          // time consumed by this call (the result)
  double used = 0;             // time consumed in the current event interval
  double next = 0;             // time left until the current earliest event
  double next_from_start = 0;  // earliest event time from the start of the interval
  double partner = 0;
  double previous_partner = 0;
  int repeat_counter = 1;
  double mean_count = 1;

  FieldStep field{};  // field of the current interval: E and b = a / 2
  double a = 0;       // ion acceleration along x
};

// The parts of a free flight by t other than the ion and gas positions.
void advance_clocks_and_velocity(Flight& f, double t) {
  CopyState& s = f.s;
  s.ion_vel[0] = f.a * t + s.ion_vel[0];
  count_down_events(s.events, f.scratch.event_index, t);
  f.elapsed += t;
  f.used += t;
  f.next -= t;
}

// Turns the ion by t. Between contacts nothing reads the atoms, so the turn
// is left pending for them (form_turned_atoms).
void rotate(Flight& f, double t) {
  CopyState& s = f.s;
  if (s.rotation == RotationScheme::frozen) return;
  if (s.rotation == RotationScheme::conserving) {
    rotate_conserving(f.field.E, deferring_rigid_ion_of(s), t, f.params.enhance);
    return;
  }
  rotate_under_field(f.field.E, deferring_rigid_ion_of(s), t, f.params.enhance);
}

// Free flight of the whole copy by t.
void free_flight(Flight& f, double t) {
  CopyState& s = f.s;
  if (f.molecular) rotate(f, t);
  s.ion_pos = advanced_ion_position(s.ion_pos, s.ion_vel, t, t * t, f.field.b);
  std::vector<double>& pos = s.gas_pos;
  const std::vector<double>& vel = s.gas_vel;
  for (std::size_t i = 0; i < pos.size(); ++i) pos[i] = t * vel[i] + pos[i];
  advance_clocks_and_velocity(f, t);
}

// Free flight by t whose gas positions the last tentative pass has already
// formed (with the same expressions): the gas takes them over.
void take_tentative_flight(Flight& f, double t, double t_squared) {
  CopyState& s = f.s;
  if (f.molecular) rotate(f, t);
  s.ion_pos = advanced_ion_position(s.ion_pos, s.ion_vel, t, t_squared, f.field.b);
  std::swap(s.gas_pos, f.scratch.tentative_gas);
  advance_clocks_and_velocity(f, t);
}

// Tentative end of a free flight by t: fills the scratch arrays and returns
// the contact time within it (t itself when no particle overlaps).
double contact_time_within(Flight& f, double t, double t_squared, double no_contact) {
  CopyState& s = f.s;
  const Vec3 ion_end = advanced_ion_position(s.ion_pos, s.ion_vel, t, t_squared, f.field.b);
  const std::int64_t overlaps = tentative_pass(s.gas_pos.data(), s.gas_vel.data(), f.n_gas, t, ion_end, s.contact_sq,
                                               f.scratch.tentative_gas.data(), f.scratch.d2.data());
  if (overlaps == 0) return no_contact;
  f.previous_partner = f.partner;
  return earliest_contact_time(s.ion_pos, s.ion_vel, s.gas_pos, s.gas_vel, s.contact_sq, f.scratch.d2.data(), f.n_gas,
                               f.field.b, static_cast<double>(overlaps), f.partner, f.host);
}

void update_mean_velocity(Flight& f) {
  CopyState& s = f.s;
  for (int k = 0; k < 3; ++k) s.mean_vel[k] = (f.mean_count * s.mean_vel[k] + s.ion_vel[k]) / (f.mean_count + 1);
  f.mean_count += 1;
}

// Brings the unwrapped position up to date with the box position.
void finish(CopyState& s) {
  for (int k = 0; k < 3; ++k) s.unwrapped_pos[k] += s.ion_pos[k] - s.ref_pos[k];
  s.ref_pos = s.ion_pos;
}

// True (with carry set) when the time consumed in this interval leaves too
// little of the step for the next event.
bool budget_exhausted(Flight& f) {
  const double left = f.remaining - f.used;
  if (left < 0 || f.next > left) {
    f.s.carry = left;
    finish(f.s);
    return true;
  }
  return false;
}

// Resolves the contact with the current partner; true when the call ends.
bool resolve_contact(Flight& f, FlightPhase phase) {
  const std::int64_t p = static_cast<std::int64_t>(f.partner);
  f.scratch.event_index.valid = false;  // the contact reschedules gas molecules
  if (!f.molecular) {
    elastic_sphere_collision(f.s, f.params, p, f.next, f.next_from_start);
    displace_repeated_partner(f.s, f.partner, f.previous_partner, phase, f.repeat_counter, f.next, f.next_from_start,
                              f.host);
    return false;
  }
  const double t_m =
      resolve_molecular_contact(f.s, f.params, f.atom_ones, p, f.field, f.next, f.next_from_start, f.host);
  f.elapsed += t_m;
  f.used += t_m;
  return budget_exhausted(f);
}

// Sub-steps of 9e-14 s while more than that is left to the event; true when
// a model contact ended the call.
bool sub_step_phase(Flight& f) {
  while (f.next > kSubStep) {
    const double t_c = contact_time_within(f, kSubStep, kSubStepSquared, kSubStep);
    if (t_c < kSubStep) {
      free_flight(f, t_c);
      if (resolve_contact(f, FlightPhase::sub_step)) return true;
    } else {
      take_tentative_flight(f, kSubStep, kSubStepSquared);
    }
    update_mean_velocity(f);
    host_check_interrupt(f.host);
  }
  return false;
}

// Final advances up to the event; true when a model contact ended the call.
// After a completed approach next holds the length of the last advance.
bool approach_phase(Flight& f) {
  while (f.next > 0) {
    const double tau = f.next;
    const double t_c = contact_time_within(f, tau, tau * tau, tau);
    if (tau <= t_c) {
      take_tentative_flight(f, tau, tau * tau);
      f.next = tau;
      return false;
    }
    free_flight(f, t_c);
    if (resolve_contact(f, FlightPhase::approach)) return true;
    update_mean_velocity(f);
    host_check_interrupt(f.host);
  }
  return false;
}

void prepare_scratch(FlightScratch& scratch, std::int64_t n_gas) {
  const std::size_t n = static_cast<std::size_t>(n_gas);
  if (scratch.tentative_gas.size() != 3 * n) scratch.tentative_gas.assign(3 * n, 0.0);
  if (scratch.d2.size() != n) scratch.d2.assign(n, 0.0);
  scratch.event_index.valid = false;
}

}  // namespace

namespace {

double advance_with_atoms_pending(CopyState& state, const ParameterRecord& params, const std::vector<double>& atom_ones,
                                  double k, FlightScratch& scratch, HostServices& host) {
  Flight f{state, params, atom_ones, scratch, host};
  f.molecular = is_molecular(params);
  f.n_gas = static_cast<std::int64_t>(state.gas_pos.size() / 3);
  prepare_scratch(scratch, f.n_gas);
  const double N = state.gas_count;
  EventList& events = state.events;

  f.remaining = params.timestep + state.carry;
  state.model_time = 0;
  state.mean_vel = state.ion_vel;

  while (f.remaining > 0) {
    f.used = 0;
    if (events.event_code[0] > N * N) {
      reflect_at_next_wall(events, scratch.event_index, state.gas_vel, state.gas_pos, state.wall_lo, state.wall_hi, N);
    }
    f.next = f.next_from_start = events.event_time[0];
    if (f.remaining <= f.next) {
      state.carry = f.remaining;
      return f.elapsed;
    }
    f.field.E = field_at(params, params.timestep * k + f.elapsed, state.unwrapped_pos[0]);
    f.a = f.field.E * kElementaryCharge / params.m_w;
    f.field.b = f.a / 2;

    if (sub_step_phase(f)) return f.elapsed;
    if (budget_exhausted(f)) return f.elapsed;
    if (approach_phase(f)) return f.elapsed;

    f.remaining = f.remaining - f.used;
    if (f.remaining < 0 || f.next > f.remaining) {
      state.carry = f.remaining;
      finish(state);
      return f.elapsed;
    }

    finish(state);
    const bool replaced = return_to_box(state.ref_pos,
                                        GasArrays{state.gas_pos, state.gas_vel, state.events, state.wall_lo,
                                                  state.wall_hi, state.gas_radius, N, state.contact_sq},
                                        f.next, f.next_from_start, host);
    if (replaced) scratch.event_index.valid = false;
    state.ion_pos = state.ref_pos;
    if (f.next_from_start < 0) return f.elapsed;
    host_check_interrupt(host);
  }
  return f.elapsed;
}

}  // namespace

double advance_copy_one_step(CopyState& state, const ParameterRecord& params, const std::vector<double>& atom_ones,
                             double k, FlightScratch& scratch, HostServices& host) {
  const double elapsed = advance_with_atoms_pending(state, params, atom_ones, k, scratch, host);
  // The step ends with the atoms where the ion's orientation puts them.
  form_turned_atoms(state.atom_turn, state.atoms_body, state.atoms_space);
  return elapsed;
}

}  // namespace quorvant
