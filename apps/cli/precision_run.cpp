// Runs to precision from the command line: each batch under a progress
// display, the gathered run reported as a plain run.

#include "cli/precision_run.hpp"

#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "cli/run_report.hpp"
#include "numerics/fix_count.hpp"
#include "runs/precision_loop.hpp"
#include "runs/progress.hpp"

namespace quorvant::cli {

// Batches of two copies per thread.
int run_to_precision(const RunOptions& options, double precision, std::optional<ResultFormat> format,
                     OwnedParameters& inputs, ConsoleHost& console) {
  // A thread count of zero or less means that none was asked for, and OpenMP's own maximum sizes
  // the batches.
  const std::int64_t threads = options.threads > 0 ? options.threads : omp_get_max_threads();
  if (precision_seeds_depend_on_bound(inputs.record, options.max_copies)) {
    std::fprintf(stderr,
                 "quorvant: note: with this seed the copies' seeds depend on the copy bound; the copies "
                 "are those of a run of threadc = %lld\n",
                 static_cast<long long>(options.max_copies));
  }
  const SummaryOptions summary_settings = summary_options(options, precision, inputs);
  // The progress display is written to stderr, so that stream is tested and not stdout, which may
  // be redirected on its own.
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  PrecisionTarget target;
  target.precision = precision;
  target.max_copies = options.max_copies;
  // With 8 threads a batch has 16 copies; the lower bound of 1 keeps a batch from being empty.
  target.batch_size = 2 * std::max<std::int64_t>(threads, 1);
  target.burn_in = summary_burn_in(summary_settings);
  target.figure = summary_settings.precision_figure;
  const std::int64_t steps = fix_count(inputs.record.ttotal);
  const SimulationOptions simulation = simulation_options(options, inputs);
  // The callback runs once per batch and builds a new display each time, whose total is the
  // batch's own threadc and not the copy bound.
  PrecisionRun run = run_batches_to_precision(
      inputs.record, target, [&](ParameterRecord& batch, ResultArrays& results, const CopyRange& range) {
        std::unique_ptr<ProgressHost> progress;
        // quiet wins over progress; with neither set, the display appears on a terminal only.
        if (!options.quiet && (options.progress || terminal)) {
          progress = std::make_unique<ProgressHost>(console, stderr, terminal, fix_count(batch.threadc), steps);
        }
        // The reference may point into progress, so it must not be used after this callback
        // returns.
        HostServices& host = progress ? static_cast<HostServices&>(*progress) : console;
        try {
          run_ion_copies(batch, host, results, range, simulation);
        } catch (...) {
          // The display is ended before the exception leaves, so that a later message does not run
          // into it.
          if (progress) progress->finish();
          throw;
        }
        if (progress) progress->finish();
      });
  // A failure is passed on to report_run together with the copies gathered from the store, instead
  // of ending the command here.
  GatheredRun gathered = gathered_run(run.store, inputs.record, console);
  return report_run(options, summary_settings, format, run.failure, gathered.params.record, gathered.results, console);
}

}  // namespace quorvant::cli
