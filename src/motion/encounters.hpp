#pragma once
// The record of ion-gas encounters for the cross section from the encounters
// themselves: each gas molecule that enters the interaction sphere and leaves
// it again adds its relative speed at entry and its deflection. Recording
// reads the velocities only; nothing of the flight depends on it.

#include "motion/copy_state.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

// The relative velocity of a gas molecule with velocity gas to the ion with
// velocity ion: gas minus ion.
inline Vec3 relative_velocity(const Vec3& gas, const Vec3& ion) {
  return Vec3{gas[0] - ion[0], gas[1] - ion[1], gas[2] - ion[2]};
}

// The relative velocity at exit of a two-body encounter, from the molecule's
// own change of velocity: g_in + (1 + m / M) (v_exit - v_entry), m the
// molecule's mass and M the ion's. The momentum the molecule gave the ion is
// m (v_entry - v_exit); the ion's recoil off other molecules inside the
// sphere at the same time, and the field's push on the ion during the
// encounter, do not turn it as they turn the plain difference of the two
// velocities at exit.
Vec3 two_body_exit(const Vec3& g_in, const Vec3& v_entry, const Vec3& v_exit, double molecule_mass, double ion_mass);

// Adds one encounter with relative velocity (gas minus ion) g_in at entry
// and g_out at exit to state.encounters, when the copy records them. A zero
// relative velocity at entry or exit counts as no deflection; 1 - cos chi is
// kept within [0, 2] against rounding.
void record_encounter(CopyState& state, const Vec3& g_in, const Vec3& g_out);

}  // namespace quorvant
