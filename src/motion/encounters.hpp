#pragma once
// The record of ion-gas encounters for the cross section from the encounters
// themselves: each gas molecule that enters the interaction sphere and leaves
// it again adds its relative speed at entry and its deflection. Recording
// reads the velocities only; nothing of the flight depends on it.

#include "motion/copy_state.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

// Adds one encounter with relative velocity (gas minus ion) g_in at entry
// and g_out at exit to state.encounters, when the copy records them. A zero
// relative velocity at entry or exit counts as no deflection.
void record_encounter(CopyState& state, const Vec3& g_in, const Vec3& g_out);

}  // namespace quorvant
