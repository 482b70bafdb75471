// Gathering the copies of a run made of batches.

#include "runs/copy_batches.hpp"

#include <nlohmann/json.hpp>

#include "driver/result_arrays_sizing.hpp"

namespace quorvant {

namespace {

void append(std::vector<double>& to, const double* from, std::int64_t count) {
  if (count > 0) to.insert(to.end(), from, from + count);
}

// Copies all of values with no size check, so the array must already have been sized for at least
// that many elements.
void fill(HostArray& array, const std::vector<double>& values) {
  std::copy(values.begin(), values.end(), array.data());
}

}  // namespace

// The amounts copied from the batch arrays follow store.steps, so it must be set to the batch's
// step count before the first call.
void append_copies(CopyStore& store, const ParameterRecord& batch_params, const ResultArrays& batch_results) {
  const std::int64_t B = static_cast<std::int64_t>(batch_results.copy_finished.size());
  const std::int64_t S = store.steps;
  for (std::int64_t k = 1; k <= B; ++k) {
    // Drift is kept three values per copy, so a new batch simply goes on the end; a column-major
    // matrix would have to be spread out again each time the number of copies grew.
    for (std::int64_t i = 1; i <= 3; ++i) store.drift.push_back(batch_params.Particlevpar.view().at(k, i));
    store.collisions.push_back(batch_params.collisionguest.view().element(k));
  }
  // The copy is the last, slowest-varying dimension of these arrays, so appending whole batches
  // end to end leaves them in copy order.
  append(store.vel, batch_results.vel_track.data(), 3 * S * B);
  append(store.pos, batch_results.pos_track.data(), 3 * S * B);
  append(store.omega, batch_results.omega_track.data(), 3 * S * B);
  append(store.step_time, batch_results.step_time.data(), S * B);
  append(store.carry, batch_results.carry_time.data(), B);
  if (batch_results.quat_track.numel() > 0) append(store.quat, batch_results.quat_track.data(), 4 * S * B);
  if (batch_results.encounter_track.numel() > 0)
    append(store.encounters, batch_results.encounter_track.data(), 3 * S * B);
  // These two are single values for the whole run, so the latest batch's setting replaces the
  // earlier one.
  store.rotation = batch_results.rotation;
  store.force_cutoff = batch_results.force_cutoff;
  // copies() is the length of this vector, so it has to grow by B together with the other per-copy
  // data.
  store.finished.insert(store.finished.end(), batch_results.copy_finished.begin(), batch_results.copy_finished.end());
}

void size_batch(OwnedParameters& batch, std::int64_t count) {
  const std::size_t n = static_cast<std::size_t>(count);
  set_scalar_input(batch, "threadc", static_cast<double>(count));
  set_matrix_input(batch, "Particlevpar", MatrixValue{count, 3, std::vector<double>(3 * n, 0.0)});
  set_matrix_input(batch, "collisionguest", MatrixValue{count, 1, std::vector<double>(n, 0.0)});
}

GatheredRun gathered_run(const CopyStore& store, const ParameterRecord& inputs, HostServices& storage) {
  const std::int64_t K = store.copies();
  const std::int64_t S = store.steps;
  GatheredRun run{copy_parameters(inputs), {}};
  // Particlevpar is K x 3, column-major: the store holds it row by row.
  MatrixValue drift{K, 3, std::vector<double>(static_cast<std::size_t>(3 * K))};
  // For K = 2, the first component of the second copy (k = 1, i = 0) is read at 3 * 1 + 0 = 3 and
  // written at 1 + 2 * 0 = 1.
  for (std::int64_t k = 0; k < K; ++k)
    for (std::int64_t i = 0; i < 3; ++i) drift.data[static_cast<std::size_t>(k + K * i)] = store.drift[3 * k + i];
  set_scalar_input(run.params, "threadc", static_cast<double>(K));
  set_matrix_input(run.params, "Particlevpar", std::move(drift));
  set_matrix_input(run.params, "collisionguest", MatrixValue{K, 1, store.collisions});
  // The batches keep every step's history.
  const bool orientation = static_cast<std::int64_t>(store.quat.size()) == 4 * S * K && K > 0;
  // An optional history is passed on only if its length covers all K copies; one that just some
  // batches kept is left out. K > 0 rules out the empty store, where 0 == 0 would pass.
  const bool encounters = static_cast<std::int64_t>(store.encounters.size()) == 3 * S * K && K > 0;
  // The arrays must get their sizes before the fills below write into them. The 1 is the step
  // interval: every step is kept.
  size_result_arrays(run.results, storage, ResultSizes{S, K, 1, orientation, encounters});
  fill(run.results.vel_track, store.vel);
  fill(run.results.pos_track, store.pos);
  fill(run.results.omega_track, store.omega);
  fill(run.results.step_time, store.step_time);
  fill(run.results.carry_time, store.carry);
  if (orientation) fill(run.results.quat_track, store.quat);
  if (encounters) fill(run.results.encounter_track, store.encounters);
  run.results.copy_finished = store.finished;
  run.results.rotation = store.rotation;
  run.results.force_cutoff = store.force_cutoff;
  return run;
}

std::string with_run_sized_inputs(const std::string& text) {
  // The false argument turns parse exceptions off, so malformed text comes back as a discarded
  // value and is returned as it came.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return text;  // the parameter reader names the fault
  // Each addition ends in a comma and a space so that it can stand directly before an existing
  // member.
  std::string added;
  if (!doc.contains("threadc")) added += "\"threadc\": 0, ";
  if (!doc.contains("Particlevpar")) added += "\"Particlevpar\": {\"size\": [0, 3]}, ";
  if (!doc.contains("collisionguest")) added += "\"collisionguest\": {\"size\": [0, 1]}, ";
  if (added.empty()) return text;
  // In text that parsed as an object, nothing that counts as content can precede its opening
  // brace, so the first brace found is the outer one.
  const std::size_t brace = text.find('{');
  std::string out = text;
  // An object with no member needs no comma after the additions.
  if (doc.empty()) added.resize(added.size() - 2);
  out.insert(brace + 1, added);
  return out;
}

}  // namespace quorvant
