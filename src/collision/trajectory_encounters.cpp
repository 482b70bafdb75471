// The encounter record of one trajectory-method call.

#include "collision/trajectory_encounters.hpp"

#include "motion/encounters.hpp"

namespace quorvant {

// Holds the entry velocities of the partner and the joined molecules until each leaves, then
// passes them with the exit velocity to record_encounter. Exits are sought only among slots whose
// entry was noted, so entries must be noted after each join search. With recording off, the note
// functions return at once.
TrajectoryEncounters start_trajectory_encounters(const CopyState& state, const TrajectoryState& tr, double ion_mass) {
  TrajectoryEncounters enc;
  enc.on = state.record_encounters;
  enc.ion_mass = ion_mass;
  if (enc.on) {
    enc.partner_in = relative_velocity(tr.v_p, tr.v_ion);
    enc.partner_v_in = tr.v_p;
  }
  return enc;
}

void note_joined_entries(TrajectoryEncounters& enc, const JoinTable& table, const TrajectoryState& tr) {
  if (!enc.on) return;
  const auto used = static_cast<std::size_t>(table.used(tr));
  // With count 3 and one entry noted, this runs once, for index 1.
  while (enc.joined_in.size() < used) {
    enc.joined_v_in.push_back(table.vel[enc.joined_in.size()]);
    // Pushed after joined_v_in because its size is the slot index for both reads.
    enc.joined_in.push_back(relative_velocity(table.vel[enc.joined_in.size()], tr.v_ion));
    enc.ended.push_back(0);
  }
}

void note_partner_exit(TrajectoryEncounters& enc, CopyState& state, const TrajectoryState& tr) {
  // Nothing here stops a repeat; the caller's partner_place change does.
  if (!enc.on) return;
  record_encounter(state, enc.partner_in,
                   two_body_exit(enc.partner_in, enc.partner_v_in, tr.v_p, tr.m_p, enc.ion_mass));
}

void note_joined_exits(TrajectoryEncounters& enc, CopyState& state, const JoinTable& table) {
  if (!enc.on) return;
  for (std::size_t s = 0; s < enc.joined_in.size(); ++s) {
    // The ended mark keeps a slot whose left flag stays set from being recorded twice.
    if (enc.ended[s] != 0 || table.left[s] == 0) continue;
    enc.ended[s] = 1;
    record_encounter(state, enc.joined_in[s],
                     two_body_exit(enc.joined_in[s], enc.joined_v_in[s], table.vel[s], table.mass[s], enc.ion_mass));
  }
}

}  // namespace quorvant
