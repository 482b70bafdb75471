#pragma once
// Resolution of one ion / gas contact inside the flight loop.

#include <cstdint>
#include <vector>

#include "motion/copy_state.hpp"
#include "motion/field.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

// Sphere mode: elastic collision with particle p (1-based); the partner keeps
// its speed. Includes the push-out, re-placement when pushed out of the box,
// rescheduling (next / next_from_start) and collision_count += 1.
void elastic_sphere_collision(CopyState& state, const ParameterRecord& params, std::int64_t p, double& next,
                              double& next_from_start);

// The two phases of an event interval in which a contact can happen.
enum class FlightPhase { sub_step, approach };

// Sphere mode, right after elastic_sphere_collision with partner p: breaks up
// runs of contacts with the same particle. repeat_counter (1 at the start of
// a flight call) grows while p equals previous_partner; at 6 the partner is
// scattered into [g1, U] and rescheduled, next becomes the earliest event
// time, and the counter returns to 1. Only in the approach phase a message is
// printed; only in the sub-step phase next_from_start follows the change of
// the earliest event time.
void displace_repeated_partner(CopyState& state, double p, double previous_partner, FlightPhase phase,
                               int& repeat_counter, double& next, double& next_from_start, HostServices& host);

// Molecular mode: runs the selected atom-level model, adds its count and
// time, brings unwrapped_pos / ref_pos up to date, re-places the ion in the
// middle of the box and clears the overlaps. Returns the model time t_m.
double resolve_molecular_contact(CopyState& state, const ParameterRecord& params, const std::vector<double>& atom_ones,
                                 std::int64_t p, const FieldStep& field, double& next, double& next_from_start,
                                 HostServices& host);

}  // namespace quorvant
