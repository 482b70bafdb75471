#pragma once
// The encounter record of one trajectory-method call: every molecule that
// takes part (the partner and each joined one) is an encounter of its own,
// from the moment it enters the interaction sphere of radius D to the first
// time it is found outside it again. docs/encounters.md says what is taken
// at entry and exit. Everything here only reads the integration's state.

#include <cstdint>
#include <vector>

#include "collision/joining.hpp"
#include "collision/trajectory_state.hpp"
#include "motion/copy_state.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

struct TrajectoryEncounters {
  bool on = false;
  double ion_mass = 0;              // M, kg                  // the copy records its encounters
  Vec3 partner_in{};                // the partner's relative velocity at entry
  Vec3 partner_v_in{};              // and its own velocity then
  std::vector<Vec3> joined_in;      // each joined slot's relative velocity at its join
  std::vector<Vec3> joined_v_in;    // and its own velocity then
  std::vector<std::uint8_t> ended;  // whose exit has been recorded, by slot
};

// At the start of the call: the partner's relative velocity at entry.
TrajectoryEncounters start_trajectory_encounters(const CopyState& state, const TrajectoryState& tr, double ion_mass);

// After a search: the entry of every slot that joined since the last call.
void note_joined_entries(TrajectoryEncounters& enc, const JoinTable& table, const TrajectoryState& tr);

// After the check of who is inside: the partner, when it has just been found
// outside for the first time, and every joined molecule found outside for
// the first time (its left flag set) are recorded with the velocities of
// that check.
void note_partner_exit(TrajectoryEncounters& enc, CopyState& state, const TrajectoryState& tr);
void note_joined_exits(TrajectoryEncounters& enc, CopyState& state, const JoinTable& table);

}  // namespace quorvant
