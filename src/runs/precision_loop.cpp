// Runs to precision: batches of copies numbered on with one seed base.

#include "runs/precision_loop.hpp"

#include <algorithm>
#include <vector>

#include "numerics/fix_count.hpp"
#include "runs/run_limits.hpp"

namespace quorvant {

namespace {

// The drifts of the copies that joined the store since the last call, as
// the summary takes them from the gathered run.
void add_drifts(std::vector<CopyDrift>& drifts, const CopyStore& store, const BurnIn& burn_in) {
  const std::int64_t S = store.steps;
  const std::int64_t K = store.copies();
  const bool every_step = store.pos.size() == static_cast<std::size_t>(3 * S * K) &&
                          store.step_time.size() == static_cast<std::size_t>(S * K);
  for (std::int64_t k = static_cast<std::int64_t>(drifts.size()); k < K; ++k) {
    if (!every_step) {
      drifts.push_back(CopyDrift{kNotANumber, kNotANumber, store.drift[static_cast<std::size_t>(3 * k)], kNotANumber});
      continue;
    }
    const double* x = S > 0 ? store.pos.data() + 3 * S * k : nullptr;
    const double* dt = S > 0 ? store.step_time.data() + S * k : nullptr;
    drifts.push_back(copy_drift(x, dt, S, burn_in));
  }
}

Estimate drift_velocity(const std::vector<CopyDrift>& drifts) {
  const MeanEstimate v = estimate_mean(drifts);
  return {v.mean, v.standard_error, v.ci95, v.batch_error};
}

}  // namespace

double precision_seed_base(const ParameterRecord& inputs, std::int64_t max_copies) {
  return compute_seed_base(inputs.seed, static_cast<double>(max_copies));
}

bool precision_seeds_depend_on_bound(const ParameterRecord& inputs, std::int64_t max_copies) {
  return precision_seed_base(inputs, max_copies) != compute_seed_base(inputs.seed, 0);
}

// The error is that of the summary of all the copies so far, from their
// drifts kept batch by batch (the run is gathered once, at the end). Copy k
// is the copy k of a plain run: the seed base is that of the copy bound,
// which equals that of any copy count except for the few seeds whose base
// lies within the bound of the top of the seed range.
PrecisionRun run_batches_to_precision(const ParameterRecord& inputs, const PrecisionTarget& target,
                                      const BatchRunner& run_batch) {
  const std::int64_t max_copies = target.max_copies;
  const std::int64_t batch_size = std::max<std::int64_t>(target.batch_size, 1);
  const double seed_base = precision_seed_base(inputs, max_copies);
  OwnedParameters batch = copy_parameters(inputs);
  PrecisionRun run;
  run.store.steps = fix_count(inputs.ttotal);
  std::vector<CopyDrift> drifts;
  for (std::int64_t first = 1; first <= max_copies;) {
    const std::int64_t count = std::min(batch_size, max_copies - first + 1);
    size_batch(batch, count);
    ResultArrays results;
    try {
      run_batch(batch.record, results, CopyRange{first, seed_base, first == 1});
    } catch (const HostError&) {
      if (results.copy_finished.empty() && run.store.copies() == 0) throw;  // nothing ran
      run.failure = std::current_exception();
    }
    if (!results.copy_finished.empty()) append_copies(run.store, batch.record, results);
    first += count;
    if (run.failure) break;
    add_drifts(drifts, run.store, target.burn_in);
    if (run.store.copies() >= kPrecisionMinCopies && relative_error_of(drift_velocity(drifts)) <= target.precision) {
      break;
    }
  }
  return run;
}

}  // namespace quorvant
