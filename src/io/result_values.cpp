// The results of a run in output order.

#include "io/result_values.hpp"

namespace quorvant {

// Describes a run's outputs for the writers as names, extents, pointers and counts. The values are
// pointed to, not copied, so the arrays behind params and results must outlive the returned
// entries. The encounter record and the finished copies are asked for separately, since neither is
// part of the result list.
std::vector<ResultValue> result_values(const ParameterRecord& params, const ResultArrays& results) {
  const MutableArrayView& pv = params.Particlevpar;
  const MutableArrayView& cg = params.collisionguest;
  std::vector<ResultValue> values = {
      {kResultNames[0], {pv.rows, pv.cols}, pv.data, static_cast<std::size_t>(pv.numel())},
      {kResultNames[1], {cg.rows, cg.cols}, cg.data, static_cast<std::size_t>(cg.numel())},
  };
  // Without step histories results 3 to 6 are left out.
  const HostArray* tracks[] = {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!results.has_tracks()) continue;
    // The order of tracks must match kResultNames[2] to [5].
    values.push_back({kResultNames[2 + i], tracks[i]->dims(), tracks[i]->data(), tracks[i]->numel()});
  }
  // Without step histories this entry is third in the list but keeps its name, so entries are told
  // apart by name, not position.
  values.push_back({kResultNames[6], results.carry_time.dims(), results.carry_time.data(), results.carry_time.numel()});
  return values;
}

std::optional<ResultValue> encounter_track_value(const ResultArrays& results) {
  const HostArray& track = results.encounter_track;
  if (track.numel() == 0) return std::nullopt;
  return ResultValue{kEncounterTrackName, track.dims(), track.data(), track.numel()};
}

std::vector<std::int64_t> finished_copy_numbers(const ResultArrays& results) {
  std::vector<std::int64_t> numbers;
  // Flags {1, 0, 1} give the numbers 1 and 3.
  for (std::size_t k = 0; k < results.copy_finished.size(); ++k)
    if (results.copy_finished[k] != 0) numbers.push_back(static_cast<std::int64_t>(k + 1));
  return numbers;
}

}  // namespace quorvant
