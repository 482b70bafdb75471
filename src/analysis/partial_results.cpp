// Keeping the finished copies of a run that ended early.

#include "analysis/partial_results.hpp"

#include <cmath>
#include <limits>

#include "io/result_values.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"

namespace quorvant {

namespace {
// The mark for values of copies that did not finish, so that they cannot be taken for results.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

void blank_unfinished_copies(ParameterRecord& params, ResultArrays& results) {
  const std::int64_t K = static_cast<std::int64_t>(results.copy_finished.size());
  // The first dimension of step_time is the steps per copy. Without that array S is 0 and the
  // loops over the history write nothing.
  const std::int64_t S = results.step_time.dims().empty() ? 0 : results.step_time.dims()[0];
  // Copies count from 1, as at() and element() take them; the raw data offsets below therefore use
  // k - 1.
  for (std::int64_t k = 1; k <= K; ++k) {
    if (results.copy_finished[static_cast<std::size_t>(k - 1)] != 0) continue;
    for (std::int64_t i = 1; i <= 3; ++i) params.Particlevpar.at(k, i) = kNaN;
    params.collisionguest.element(k) = kNaN;
    // Each history holds 3 S values per copy: with S = 100, copy 3 fills values 600 to 899.
    for (HostArray* track : {&results.vel_track, &results.pos_track, &results.omega_track})
      for (std::int64_t e = 0; e < 3 * S; ++e) track->data()[3 * S * (k - 1) + e] = kNaN;
    for (std::int64_t j = 0; j < S; ++j) results.step_time.data()[S * (k - 1) + j] = kNaN;
    results.carry_time.data()[k - 1] = kNaN;
    // The encounter record goes with every step's history only (3 x S x K).
    const std::size_t per_copy = results.encounter_track.numel() / static_cast<std::size_t>(K);
    // The size per copy comes from the array itself, so a run without an encounter record has 0
    // here and nothing is written.
    for (std::size_t e = 0; e < per_copy; ++e)
      results.encounter_track.data()[per_copy * static_cast<std::size_t>(k - 1) + e] = kNaN;
  }
}

PhysicalSummary summary_of_finished(const ParameterRecord& params, const ResultArrays& results,
                                    const SummaryOptions& options) {
  const std::vector<std::int64_t> finished = finished_copy_numbers(results);
  // With every copy finished the inputs serve as they are, and the copying below is skipped.
  if (finished.size() == results.copy_finished.size()) return compute_summary(params, results, options);

  // The same inputs and results with only the finished copies, in order.
  const std::int64_t n = static_cast<std::int64_t>(finished.size());
  const std::int64_t S = results.step_time.dims().empty() ? 0 : results.step_time.dims()[0];
  // The changes for the smaller run go into this set; the caller's params stays as it was.
  OwnedParameters kept = copy_parameters(params);
  // Stored column by column: with n = 2, the second component of the first kept copy is at index 0
  // + 1 * 2 = 2.
  MatrixValue rows{n, 3, std::vector<double>(static_cast<std::size_t>(3 * n))};
  MatrixValue counts{n, 1, std::vector<double>(static_cast<std::size_t>(n))};
  // Declared before kept_results, so it is destroyed after the arrays that are created from it.
  ConsoleHost storage(nullptr, false);
  ResultArrays kept_results;
  kept_results.track_every = results.track_every;
  kept_results.step_time = HostArray(storage, {S, n});
  kept_results.pos_track = HostArray(storage, {3, S, n});
  kept_results.rotation = results.rotation;
  kept_results.force_cutoff = results.force_cutoff;
  // The angular velocity and orientation histories, for the rotational temperature.
  const bool orientation = results.quat_track.numel() > 0;
  if (orientation) {
    kept_results.omega_track = HostArray(storage, {3, S, n});
    kept_results.quat_track = HostArray(storage, {4, S, n});
  }
  // The encounter record, for the cross section from the encounters.
  const bool encounters = results.encounter_track.numel() > 0;
  if (encounters) kept_results.encounter_track = HostArray(storage, {3, S, n});
  for (std::int64_t i = 0; i < n; ++i) {
    // i is the place in the packed arrays, from 0, and k the copy's number in the full run, from
    // 1. If copies 1 and 3 finished, i = 1 reads from offset 2 S and writes to offset S.
    const std::int64_t k = finished[static_cast<std::size_t>(i)];
    for (std::int64_t c = 0; c < 3; ++c)
      rows.data[static_cast<std::size_t>(i + c * n)] = params.Particlevpar.view().at(k, c + 1);
    counts.data[static_cast<std::size_t>(i)] = params.collisionguest.view().element(k);
    for (std::int64_t j = 0; j < S; ++j)
      kept_results.step_time.data()[S * i + j] = results.step_time.data()[S * (k - 1) + j];
    for (std::int64_t e = 0; e < 3 * S; ++e)
      kept_results.pos_track.data()[3 * S * i + e] = results.pos_track.data()[3 * S * (k - 1) + e];
    // Angular velocity and orientation are copied together or not at all, under the same condition
    // that created their arrays.
    if (orientation) {
      for (std::int64_t e = 0; e < 3 * S; ++e)
        kept_results.omega_track.data()[3 * S * i + e] = results.omega_track.data()[3 * S * (k - 1) + e];
      for (std::int64_t e = 0; e < 4 * S; ++e)
        kept_results.quat_track.data()[4 * S * i + e] = results.quat_track.data()[4 * S * (k - 1) + e];
    }
    if (encounters)
      for (std::int64_t e = 0; e < 3 * S; ++e)
        kept_results.encounter_track.data()[3 * S * i + e] = results.encounter_track.data()[3 * S * (k - 1) + e];
  }
  // The copy count must agree with the packed arrays: has_encounter_record compares their sizes
  // with threadc, and the old count would make it reject the record.
  set_scalar_input(kept, "threadc", static_cast<double>(n));
  set_matrix_input(kept, "Particlevpar", std::move(rows));
  set_matrix_input(kept, "collisionguest", std::move(counts));
  return compute_summary(kept.record, kept_results, options);
}

}  // namespace quorvant
