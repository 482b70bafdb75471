// Runs to precision: batches of copies numbered on with one seed base.

#include "runs/precision_loop.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "analysis/diffusion.hpp"
#include "analysis/encounter_estimator.hpp"
#include "motion/modes.hpp"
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

// At zero field the Mason-Schamp cross section comes from the diffusion
// coefficient (the summary's Einstein relation): its relative error is that
// of D. The diffusions of the copies that joined the store since the last
// call.
void add_diffusions(std::vector<CopyDiffusion>& diffusions, const CopyStore& store, const BurnIn& burn_in) {
  const std::int64_t S = store.steps;
  const std::int64_t K = store.copies();
  const bool every_step = store.pos.size() == static_cast<std::size_t>(3 * S * K) &&
                          store.step_time.size() == static_cast<std::size_t>(S * K);
  for (std::int64_t k = static_cast<std::int64_t>(diffusions.size()); k < K; ++k) {
    if (!every_step || S == 0) {
      diffusions.push_back(CopyDiffusion{kNotANumber, kNotANumber});
      continue;
    }
    diffusions.push_back(copy_diffusion(store.pos.data() + 3 * S * k, store.step_time.data() + S * k, S, burn_in));
  }
}

// Whether every copy of the store has its encounter record.
bool has_encounters(const CopyStore& store) {
  const std::int64_t S = store.steps;
  const std::int64_t K = store.copies();
  return K > 0 && store.encounters.size() == static_cast<std::size_t>(3 * S * K) &&
         store.step_time.size() == static_cast<std::size_t>(S * K);
}

// The encounters of the copies that joined the store since the last call.
void add_encounters(std::vector<CopyEncounters>& encounters, const CopyStore& store, const BurnIn& burn_in) {
  const std::int64_t S = store.steps;
  for (std::int64_t k = static_cast<std::int64_t>(encounters.size()); k < store.copies(); ++k) {
    const double* track = S > 0 ? store.encounters.data() + 3 * S * k : nullptr;
    const double* dt = S > 0 ? store.step_time.data() + S * k : nullptr;
    encounters.push_back(copy_encounters(track, dt, S, burn_in));
  }
}

}  // namespace

double precision_seed_base(const ParameterRecord& inputs, std::int64_t max_copies) {
  return compute_seed_base(inputs.seed, static_cast<double>(max_copies));
}

bool precision_seeds_depend_on_bound(const ParameterRecord& inputs, std::int64_t max_copies) {
  return precision_seed_base(inputs, max_copies) != compute_seed_base(inputs.seed, 0);
}

// The error is that of the summary of all the copies so far, from their
// drifts or their encounters kept batch by batch (the run is gathered once,
// at the end). Copy k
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
  std::vector<CopyDiffusion> diffusions;
  std::vector<CopyEncounters> encounters;
  const bool zero_field = !uses_travelling_wave(inputs) && inputs.E_0 == 0;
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
    if (first == 1) {
      // The first batch tells whether the run keeps the encounter record.
      run.figure = settled_precision_figure(target.figure, has_encounters(run.store));
      if (run.figure == PrecisionFigure::encounters && !has_encounters(run.store)) {
        throw std::invalid_argument(
            "the precision of the cross section from the encounters was asked, but the run keeps no encounter "
            "record; aim at the drift's instead");
      }
    }
    first += count;
    if (run.failure) break;
    double relative_error = 0;
    if (run.figure == PrecisionFigure::encounters) {
      add_encounters(encounters, run.store, target.burn_in);
      // The estimate's factor mu pi R^2 / (4 kB T) leaves its relative error as it is.
      relative_error = relative_error_of(mean_momentum_transfer(encounters));
    } else if (zero_field) {
      add_diffusions(diffusions, run.store, target.burn_in);
      relative_error = relative_error_of(estimate_mean(diffusions));
    } else {
      add_drifts(drifts, run.store, target.burn_in);
      relative_error = relative_error_of(estimate_mean(drifts));
    }
    if (run.store.copies() >= kPrecisionMinCopies && relative_error <= target.precision) break;
  }
  return run;
}

}  // namespace quorvant
