#pragma once
// The result arrays of a run of K copies of S steps, sized in one place for
// the simulation and for the front ends that assemble a run from its parts.

#include <cstdint>

#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

struct ResultSizes {
  std::int64_t steps = 0;        // S = fix(ttotal)
  std::int64_t copies = 0;       // K = fix(threadc)
  std::int64_t track_every = 1;  // M: steps M, 2M, ... kept (S / M of them); 0 keeps no step histories
  bool orientation = false;      // whether quat_track (4 x S x K) is kept
  bool encounters = false;       // whether encounter_track (3 x S x K) is kept
};

// Sets results.track_every and gives vel_track, pos_track, omega_track
// (3 x S/M x K) and step_time (S/M x K) when M > 0, carry_time (1 x K) and,
// when asked, quat_track and encounter_track their storage from host. The other members are
// left as they are. Too little memory raises a "quorvant:outOfMemory"
// HostError.
void size_result_arrays(ResultArrays& results, HostServices& host, const ResultSizes& sizes);

}  // namespace quorvant
