// The result arrays of a run, sized from its steps, copies and kept histories.

#include "driver/result_arrays_sizing.hpp"

#include <new>
#include <utility>
#include <vector>

#include "quorvant/quorvant.hpp"

namespace quorvant {

namespace {

// Turns the step, copy and history counts of a run into zeroed host arrays, and a failed
// allocation into a host error with a readable message. size_result_arrays routes every allocation
// through this function.
HostArray create_result(HostServices& host, std::vector<std::int64_t> dims) {
  try {
    return HostArray(host, std::move(dims));
  } catch (const std::bad_alloc&) {
    host_raise_error("quorvant:outOfMemory",
                     "Quorvant: not enough memory for the step histories of fix(ttotal) x fix(threadc) steps");
  }
}

}  // namespace

void size_result_arrays(ResultArrays& results, HostServices& host, const ResultSizes& sizes) {
  const std::int64_t S = sizes.steps;
  const std::int64_t K = sizes.copies;
  const std::int64_t M = sizes.track_every;
  // Whole division drops a last incomplete group: S = 10 and M = 3 keep 3 steps. The test also
  // avoids dividing by zero when M is 0.
  const std::int64_t kept_steps = M > 0 ? S / M : 0;
  results.track_every = M;
  if (M > 0) {
    results.vel_track = create_result(host, {3, kept_steps, K});
    results.pos_track = create_result(host, {3, kept_steps, K});
    results.omega_track = create_result(host, {3, kept_steps, K});
    results.step_time = create_result(host, {kept_steps, K});
  }
  results.carry_time = create_result(host, {1, K});
  // Sized by S, not kept_steps: thinning the step histories does not thin this record or the next.
  if (sizes.orientation) results.quat_track = create_result(host, {4, S, K});
  if (sizes.encounters) results.encounter_track = create_result(host, {3, S, K});
}

}  // namespace quorvant
