// Runs to precision: batches of copies numbered on with one seed base.

#include "cli/precision_run.hpp"

#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "cli/copy_batches.hpp"
#include "cli/progress.hpp"
#include "cli/run_report.hpp"
#include "cli/summary.hpp"
#include "numerics/fix_count.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant::cli {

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

// Copies in batches of two per thread, numbered on from one batch to the
// next with one seed base, until at least kPrecisionMinCopies have run and
// the cross section's relative error is at most `precision`, or max_copies
// have run. The error is that of the summary of all the copies so far,
// from their drifts kept batch by batch (the run is gathered once, at the
// end). Copy k is the copy k of a plain run: the seed base is that of the
// copy bound, which equals that of any copy count except for the few seeds
// whose base lies within the bound of the top of the seed range.
int run_to_precision(const RunOptions& options, double precision, std::optional<ResultFormat> format,
                     OwnedParameters& inputs, ConsoleHost& console) {
  const std::int64_t threads = options.threads > 0 ? options.threads : omp_get_max_threads();
  const std::int64_t batch_size = 2 * std::max<std::int64_t>(threads, 1);
  const std::int64_t max_copies = options.max_copies;
  const double bound = static_cast<double>(max_copies);
  const double seed_base = compute_seed_base(inputs.record.seed, bound);
  if (seed_base != compute_seed_base(inputs.record.seed, 0)) {
    std::fprintf(stderr, "quorvant: note: with this seed the copies' seeds depend on the copy bound; the copies "
                         "are those of a run of threadc = %lld\n", static_cast<long long>(max_copies));
  }
  const SummaryOptions summary_settings = summary_options(options, precision);
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  OwnedParameters batch = copy_parameters(inputs.record);
  CopyStore store;
  store.steps = fix_count(inputs.record.ttotal);
  const BurnIn burn_in = summary_burn_in(summary_settings);
  std::vector<CopyDrift> drifts;
  std::exception_ptr failure;
  for (std::int64_t first = 1; first <= max_copies;) {
    const std::int64_t count = std::min(batch_size, max_copies - first + 1);
    size_batch(batch, count);
    std::unique_ptr<ProgressHost> progress;
    if (!options.quiet && (options.progress || terminal)) {
      progress = std::make_unique<ProgressHost>(console, stderr, terminal, count, store.steps);
    }
    HostServices& host = progress ? static_cast<HostServices&>(*progress) : console;
    ResultArrays results;
    try {
      run_ion_copies(batch.record, host, results, CopyRange{first, seed_base, first == 1}, simulation_options(options));
    } catch (const HostError&) {
      if (progress) progress->finish();
      if (results.copy_finished.empty() && store.copies() == 0) throw;  // nothing ran
      failure = std::current_exception();
    }
    if (progress) progress->finish();
    if (!results.copy_finished.empty()) append_copies(store, batch.record, results);
    first += count;
    if (failure) break;
    add_drifts(drifts, store, burn_in);
    if (store.copies() >= kPrecisionMinCopies && relative_error_of(drift_velocity(drifts)) <= precision) break;
  }
  GatheredRun run = gathered_run(store, inputs.record, console);
  return report_run(options, summary_settings, format, failure, run.params.record, run.results, console);
}

}  // namespace quorvant::cli
