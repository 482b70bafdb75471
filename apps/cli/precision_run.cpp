// Runs to precision: batches of copies numbered on with one seed base.

#include "cli/precision_run.hpp"

#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>

#include "cli/copy_batches.hpp"
#include "cli/progress.hpp"
#include "cli/run_report.hpp"
#include "cli/summary.hpp"
#include "quorvant/quorvant.hpp"
#include "numerics/fix_count.hpp"

namespace quorvant::cli {

// Copies in batches of two per thread, numbered on from one batch to the
// next with one seed base, until the cross section's relative error is at
// most `precision` or max_copies have run. Copy k is the copy k of a plain
// run: the seed base is that of the copy bound, which equals that of any
// copy count except for the few seeds whose base lies within the bound of
// the top of the seed range.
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
    GatheredRun so_far = gathered_run(store, inputs.record, console);
    const PhysicalSummary summary = compute_summary(so_far.params.record, so_far.results, summary_settings);
    if (summary.relative_error <= precision) break;
  }
  GatheredRun run = gathered_run(store, inputs.record, console);
  return report_run(options, summary_settings, format, failure, run.params.record, run.results, console);
}

}  // namespace quorvant::cli
