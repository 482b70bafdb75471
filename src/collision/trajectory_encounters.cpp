// The encounter record of one trajectory-method call.

#include "collision/trajectory_encounters.hpp"

#include "motion/encounters.hpp"

namespace quorvant {

TrajectoryEncounters start_trajectory_encounters(const CopyState& state, const TrajectoryState& tr) {
  TrajectoryEncounters enc;
  enc.on = state.record_encounters;
  if (enc.on) enc.partner_in = relative_velocity(tr.v_p, tr.v_ion);
  return enc;
}

void note_joined_entries(TrajectoryEncounters& enc, const JoinTable& table, const TrajectoryState& tr) {
  if (!enc.on) return;
  const auto used = static_cast<std::size_t>(table.used(tr));
  while (enc.joined_in.size() < used) {
    enc.joined_in.push_back(relative_velocity(table.vel[enc.joined_in.size()], tr.v_ion));
    enc.ended.push_back(0);
  }
}

void note_partner_exit(TrajectoryEncounters& enc, CopyState& state, const TrajectoryState& tr) {
  if (!enc.on) return;
  record_encounter(state, enc.partner_in, relative_velocity(tr.v_p, tr.v_ion));
}

void note_joined_exits(TrajectoryEncounters& enc, CopyState& state, const JoinTable& table, const TrajectoryState& tr) {
  if (!enc.on) return;
  for (std::size_t s = 0; s < enc.joined_in.size(); ++s) {
    if (enc.ended[s] != 0 || table.left[s] == 0) continue;
    enc.ended[s] = 1;
    record_encounter(state, enc.joined_in[s], relative_velocity(table.vel[s], tr.v_ion));
  }
}

}  // namespace quorvant
